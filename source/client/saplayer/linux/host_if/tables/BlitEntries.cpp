// Frame-buffer and blit entries: software fills and blits, bitmaps from the player's memory,
// and the outside player's own frame buffer.
#include <cstdint>

#include "FlashKobi.h"
#include "blit/SoftwareBlit.h"
#include "library/SIInterface.h"

unsigned char* SIInterface::SI_GetLockedFrameBuffer(MM_Object*) { return FlashKobi::GetCurrentBuffer(); }

void SIInterface::SI_UnlockFrameBuffer(MM_Object*, unsigned char*) {}

short SIInterface::SI_2DHWBlit_Blit(MM_Object*, FI_BlitOp* op) {
  if (op != nullptr) BlitBitmap(*op);
  return 0;
}

short SIInterface::SI_2DHWBlit_Fill(MM_Object*, FI_FillOp* op) { return op != nullptr ? FillBitmap(*op) : 1; }

short SIInterface::SI_2DHWBlit_CanBlit(MM_Object*, FI_BlitTransformation* t) {
  return t != nullptr ? CanBlitTransformation(*t) : 1;
}

void SIInterface::SI_2DHWBlit_FlushBlit(MM_Object*) {}

// The player's memory counts 32 KiB units in 16 bits: a bitmap that does not fit that count
// (or whose size does not fit at all) is refused instead of getting a smaller block.
void* SIInterface::SI_2DHWBlit_BMMalloc(MM_Object* movie, FI_BitmapPixelFormat format, int width, int height,
                                        long* rowBytes, void**) {
  if (rowBytes == nullptr || width < 0 || height < 0) return nullptr;
  int64_t row = BitmapRowBytes(format, width);
  if (row < 0) row = *rowBytes;
  if (row < 0 || row > INT32_MAX) return nullptr;
  *rowBytes = static_cast<long>(row);
  const int64_t units = (row * height + 32767) >> 15;
  if (units > 0xFFFF) return nullptr;
  return SI_Malloc(movie, static_cast<unsigned short>(units));
}

void SIInterface::SI_2DHWBlit_BMFree(MM_Object* movie, char* bitmap, void*) { SI_Free(movie, bitmap); }
