// The frame-level interface of the decoder: open a context for a picture size, decode FLV
// H.263 pictures into it, probe headers, and the deblocking setting.
#pragma once

#include <cstdint>

#include <velvik/VideoCodec.h>

// Results of the frame-level calls.
enum {
  kVKOk = 0,
  kVKErrorOutOfData = 4,      // the picture's bits ran out
  kVKErrorBitstream = 12,     // bad start code or version, size code 7, or no such code
  kVKErrorSettingsSize = 16,  // a settings record whose size is not 8
  kVKErrorSizeChange = 30,    // the picture's size differs from the context's
  kVKErrorMacroblockType = 44,
  kVKErrorImageFormat = 50  // a target image whose format is not 3
};

// Picture types in the header.
enum { kVKPictureIntra = 0, kVKPictureInter = 1, kVKPictureDisposable = 2, kVKPictureNone = 3 };

// A 32-bit target image; format must be 3.
struct VKImage_t {
  int32_t mFormat;
  int32_t mWidth;
  int32_t mHeight;
  int32_t mBottomUp;  // 0: row 0 first
  int32_t mStride;    // bytes per row
  uint32_t* mpPixels;
};

struct DecompressSettings_t {
  uint32_t mSize;  // must be 8
  int32_t mDeblockingMethod;
};

extern "C" {
// A context for pictures of that size, allocated from the allocator; null when memory runs out.
// The caller ends it with DecompressClose, which frees it (null does nothing) and answers 0.
VELVIK_EXPORT void* DecompressOpen(int width, int height, IAllocator* allocator);
VELVIK_EXPORT int DecompressClose(void* context);
// Decodes one picture (no FLV tag byte) and converts it into image when given: kVKOk or an error
// above; a failed picture leaves the previous one in place.
VELVIK_EXPORT int DecompressFrame(void* context, unsigned char* data, unsigned long size, VKImage_t* image);
// Reads the picture header only: type, width and height; kVKOk or the header's error.
VELVIK_EXPORT int DecompressGetFrameAttributes(void* context, unsigned char* data, unsigned long size,
                                               unsigned long* type, unsigned long* width, unsigned long* height);
// Set or read the deblocking method: kVKOk, or kVKErrorSettingsSize for a record not of size 8.
VELVIK_EXPORT int DecompressSetSettings(void* context, DecompressSettings_t* settings);
VELVIK_EXPORT int DecompressGetSettings(void* context, DecompressSettings_t* settings);
}
