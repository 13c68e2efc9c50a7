// Video decompressor entries (not built yet: each answers its failure value).
#include "SIInterface.h"

void SIInterface::SI_FLVStatus(MM_Object*, const char*) {}
IVideoDecompressorInstance* SIInterface::SI_NativeVideoCreateDecompressor(MM_Object*, void*, unsigned long) {
  return nullptr;
}
void SIInterface::SI_NativeVideoDestroyDecompressor(MM_Object*, IVideoDecompressorInstance*) {}
