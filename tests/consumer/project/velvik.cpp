// Uses the installed video decompressor: a context, its deblocking setting, and a picture
// header that is not one.
#include <cstdio>
#include <cstdlib>

#include <velvik/Decompress.h>

namespace {

void* New(IAllocator*, unsigned long size) { return malloc(size); }
void* ZeroNew(IAllocator*, unsigned long size) { return calloc(1, size); }
void Delete(IAllocator*, void* block) { free(block); }
const IAllocatorFunctions kFunctions = {New, ZeroNew, Delete};

}  // namespace

int main() {
  IAllocator allocator = {&kFunctions};
  void* context = DecompressOpen(16, 16, &allocator);
  if (context == nullptr) return 1;
  DecompressSettings_t settings = {8, 1};
  unsigned char junk[16] = {};
  unsigned long type = 0, width = 0, height = 0;
  const bool ok = DecompressSetSettings(context, &settings) == kVKOk &&
                  DecompressGetFrameAttributes(context, junk, sizeof junk, &type, &width, &height) == kVKErrorBitstream;
  DecompressClose(context);
  if (!ok) return 1;
  printf("consumer: velvik\n");
  return 0;
}
