// Frame-buffer and blit entries (not built yet: each answers its failure value).
#include "SIInterface.h"

// Answers null for the locked buffer, so a caller gets no pixels to draw into.
unsigned char* SIInterface::SI_GetLockedFrameBuffer(MM_Object*) { return nullptr; }
void SIInterface::SI_UnlockFrameBuffer(MM_Object*, unsigned char*) {}
short SIInterface::SI_2DHWBlit_Blit(MM_Object*, FI_BlitOp*) { return 0; }
// Fill answers 1, where Blit and CanBlit answer 0.
short SIInterface::SI_2DHWBlit_Fill(MM_Object*, FI_FillOp*) { return 1; }
short SIInterface::SI_2DHWBlit_CanBlit(MM_Object*, FI_BlitTransformation*) { return 0; }
void SIInterface::SI_2DHWBlit_FlushBlit(MM_Object*) {}
// Answers null and writes neither the long nor the pointer passed for output.
void* SIInterface::SI_2DHWBlit_BMMalloc(MM_Object*, FI_BitmapPixelFormat, int, int, long*, void**) { return nullptr; }
void SIInterface::SI_2DHWBlit_BMFree(MM_Object*, char*, void*) {}
