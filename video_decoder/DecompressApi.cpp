// The exported frame-level interface over the picture decoder and the colour converter.
#include <cstring>

#include <velvik/Decompress.h>
#include "Allocator.h"
#include "BitReader.h"
#include "ColorConvert.h"
#include "DecompressContext.h"
#include "H263Decoder.h"
#include "PictureHeader.h"

namespace {
// This is a plain cast with no check: a null handle stays null, and each entry point tests for
// that itself.
DecompressContext_t* ContextOf(void* handle) { return static_cast<DecompressContext_t*>(handle); }

// Sizes above kFifoMaxBytes are cut to it, and smaller sizes pass unchanged, so bytes beyond the
// cap are never handed to the decoder.
int ByteCount(unsigned long size) { return static_cast<int>(size > kFifoMaxBytes ? kFifoMaxBytes : size); }
}  // namespace

extern "C" {

VELVIK_EXPORT void* DecompressOpen(int width, int height, IAllocator* allocator) {
  auto* c = static_cast<DecompressContext_t*>(IAllocator_Malloc(allocator, sizeof(DecompressContext_t)));
  if (c == nullptr) return nullptr;
  // The context is zeroed first, so whatever is not yet created reads as null when a failure below
  // hands the context to DecompressClose.
  memset(c, 0, sizeof(*c));
  c->mWidth = width;
  c->mHeight = height;
  c->mpPlanes = static_cast<unsigned char**>(IAllocator_Malloc(allocator, 3 * sizeof(void*)));
  if (c->mpPlanes == nullptr) {
    DecompressClose(c);
    return nullptr;
  }
  memset(c->mpPlanes, 0, 3 * sizeof(void*));
  // Because of short-circuiting, the colour converter is opened only after the decoder opens, and
  // a failure of either closes the whole context.
  if (H263DecompressOpen(&c->mpDecoder, width, height, allocator) != 0 ||
      (c->mpColor = OpenColorConverter(allocator)) == nullptr) {
    DecompressClose(c);
    return nullptr;
  }
  return c;
}

// A null handle is accepted and returns 0. Teardown runs in reverse order of creation, and the
// context itself is freed last.
VELVIK_EXPORT int DecompressClose(void* handle) {
  DecompressContext_t* c = ContextOf(handle);
  if (c == nullptr) return 0;
  CloseColorConverter(c->mpColor);
  H263DecompressClose(c->mpDecoder);
  IAllocator_Free(c->mpPlanes);
  IAllocator_Free(c);
  return 0;
}

VELVIK_EXPORT int DecompressFrame(void* handle, unsigned char* data, unsigned long size, VKImage_t* image) {
  DecompressContext_t* c = ContextOf(handle);
  if (c == nullptr) return kVKErrorBitstream;
  unsigned char** planes = nullptr;
  int lumaStride = 0, chromaStride = 0;
  int result = H263DecompressFrame(c->mpDecoder, data, ByteCount(size), &planes, &lumaStride, &chromaStride);
  // On failure, the planes and strides from the previous successful frame are left untouched in
  // the context.
  if (result != kVKOk) return result;
  c->mLumaStride = lumaStride;
  c->mChromaStride = chromaStride;
  // Only the pointers are copied: they point into the decoder's own buffers, which later decodes
  // write into.
  for (int i = 0; i < 3; ++i) c->mpPlanes[i] = planes[i];
  if (image != nullptr) CreateBGRAFromYUV(c, image);
  return kVKOk;
}

VELVIK_EXPORT int DecompressGetFrameAttributes(void* handle, unsigned char* data, unsigned long size,
                                               unsigned long* type, unsigned long* width, unsigned long* height) {
  DecompressContext_t* c = ContextOf(handle);
  if (c == nullptr) return kVKErrorBitstream;
  return GetFrameAttributes(c->mpDecoder, data, size, type, width, height);
}

VELVIK_EXPORT int DecompressSetSettings(void* handle, DecompressSettings_t* settings) {
  DecompressContext_t* c = ContextOf(handle);
  // The size field must be exactly 8, and it is checked before the handle; a null handle with good
  // settings returns kVKOk and changes nothing.
  if (settings == nullptr || settings->mSize != 8) return kVKErrorSettingsSize;
  if (c != nullptr) SetDeblockingMethod(c->mpDecoder, settings->mDeblockingMethod);
  return kVKOk;
}

VELVIK_EXPORT int DecompressGetSettings(void* handle, DecompressSettings_t* settings) {
  DecompressContext_t* c = ContextOf(handle);
  if (settings == nullptr || settings->mSize != 8) return kVKErrorSettingsSize;
  // With a null handle, the method stays 0, so the caller receives 0.
  long method = 0;
  if (c != nullptr) GetDeblockingMethod(c->mpDecoder, &method);
  settings->mDeblockingMethod = static_cast<int32_t>(method);
  return kVKOk;
}

}  // extern "C"

int DecompressResize(void* handle, int width, int height) {
  DecompressContext_t* c = ContextOf(handle);
  if (c == nullptr) return 1;
  // The old planes are dropped before resizing, so no picture of the old size can be converted
  // afterwards.
  for (int i = 0; i < 3; ++i) c->mpPlanes[i] = nullptr;
  c->mLumaStride = c->mChromaStride = 0;
  const int result = H263DecompressResize(c->mpDecoder, width, height);
  // If the resize fails, the width and height become 0. For example, resizing to 4096 x 16 is
  // refused, and both fields read 0.
  c->mWidth = result == 0 ? width : 0;
  c->mHeight = result == 0 ? height : 0;
  return result;
}
