// Stand-in for the outside player's library: the frame buffer a test hands it.
#include "FlashKobi.h"
#include "FlashKobiControl.h"

namespace {
unsigned char* gCurrentBuffer = nullptr;
}

unsigned char* FlashKobi::GetCurrentBuffer() { return gCurrentBuffer; }

void FlashKobiHost::SetCurrentBuffer(unsigned char* buffer) { gCurrentBuffer = buffer; }
