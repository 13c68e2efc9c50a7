// The decoder object: FLV tag byte, settings flags, the size-change retry and blit requests.
#include "VelvikDecompressor.h"

#include "ColorConvert.h"
#include "DecompressContext.h"
#include "H263Decoder.h"

namespace {

// The context starts at 128x96; the first picture of another size goes through the size-change
// path in DecompressVideo.
const int kInitialWidth = 128;
const int kInitialHeight = 96;

// The upper nibble of the FLV tag byte; the caller must have checked that there is at least one
// byte.
int FrameType(const unsigned char* data) { return data[0] >> 4; }

}  // namespace

// When DecompressOpen runs out of memory, mpContext stays null and every request method then
// answers 0.
VelvikVideoDecompressor::VelvikVideoDecompressor(IAllocator* allocator) : mpAllocator(allocator) {
  Create(kInitialWidth, kInitialHeight);
}

VelvikVideoDecompressor::~VelvikVideoDecompressor() { Destroy(); }

void VelvikVideoDecompressor::Create(int width, int height) { mpContext = DecompressOpen(width, height, mpAllocator); }

// Clearing the pointer makes later requests answer 0, and a second Destroy passes null to
// DecompressClose, which does nothing.
void VelvikVideoDecompressor::Destroy() {
  DecompressClose(mpContext);
  mpContext = nullptr;
}

int VelvikVideoDecompressor::CodecSubType(unsigned long selector) { return selector == 0 ? 2 : -1; }

// The data starts with the picture, and the flag is ignored; only an intra picture counts as a key
// frame.
int VelvikVideoDecompressor::EmbeddedIsKeyFrame(const unsigned char* data, unsigned long size, bool) {
  unsigned long type = 0;
  DecompressGetFrameAttributes(mpContext, const_cast<unsigned char*>(data), size, &type, nullptr, nullptr);
  return type == kVKPictureIntra ? 1 : 0;
}

// A tag whose frame-type nibble is 0 is refused; otherwise the tag byte is stepped over in the
// request itself before decoding.
int VelvikVideoDecompressor::DecompressFrame(IVideoDecompressDataStruct* request) {
  if (request == nullptr) return 0;
  if (request->mNoTagByte == 0) {
    // An empty body has no tag byte to skip.
    if (request->mDataSize == 0 || request->mpData == nullptr) return 0;
    if (FrameType(request->mpData) == 0) return 0;
    request->mpData += 1;
    request->mDataSize -= 1;
  }
  if (request->mpDecodedByte != nullptr) *request->mpDecodedByte = 0;
  return DecompressVideo(request);
}

int VelvikVideoDecompressor::DecompressVideo(IVideoDecompressDataStruct* r) {
  if (mpContext == nullptr) return 0;
  if (r->mSettingsFlags != 0) {
    // Mask 14 keeps bits 1 to 3. A method of 0 maps to setting 0, 2 maps to 1, and every other
    // value (4 to 14) maps to 2; for example, flags 0x3 give method 2 and setting 1.
    uint32_t method = r->mSettingsFlags & 14;
    DecompressSettings_t settings = {8, method == 0 ? 0 : (method == 2 ? 1 : 2)};
    DecompressSetSettings(mpContext, &settings);
  }
  // One change to the picture's size; a second one for the same data is refused.
  for (int attempt = 0; attempt < 2; ++attempt) {
    unsigned long type = 0, width = 0, height = 0;
    // The header's result is not checked; its width and height feed the target check and are
    // written back below.
    DecompressGetFrameAttributes(mpContext, r->mpData, r->mDataSize, &type, &width, &height);
    int result;
    if (r->mpTargetPixels != nullptr) {
      // With a target image, the caller's expected size must match the header's size before
      // anything is decoded; otherwise the answer is 0.
      if (r->mpHeight == nullptr || r->mpWidth == nullptr || *r->mpHeight != height || *r->mpWidth != width) return 0;
      // Format 3, top-down rows, with the stride from the request.
      VKImage_t image = {3,
                         static_cast<int32_t>(width),
                         static_cast<int32_t>(height),
                         0,
                         static_cast<int32_t>(r->mTargetStride),
                         r->mpTargetPixels};
      result = ::DecompressFrame(mpContext, r->mpData, r->mDataSize, &image);
    } else {
      result = ::DecompressFrame(mpContext, r->mpData, r->mDataSize, nullptr);
    }
    // The sizes are reported even when decoding failed.
    if (r->mpHeight != nullptr) *r->mpHeight = static_cast<uint32_t>(height);
    if (r->mpWidth != nullptr) *r->mpWidth = static_cast<uint32_t>(width);
    if (result == kVKOk) return 1;
    // Only a size change is retried; any other error answers 0.
    if (result != kVKErrorSizeChange) return 0;
    // The context takes the new size in place; what it cannot take leaves no context, as a
    // failed reopening would.
    if (DecompressResize(mpContext, static_cast<int>(width), static_cast<int>(height)) != 0) {
      Destroy();
      return 0;
    }
  }
  // Reached when the same data reports a size change twice.
  return 0;
}

// Only requests carrying the tag byte are accepted, and that byte is skipped. The answer is 1
// whatever the header read gives, so an unreadable header can report 0x0.
int VelvikVideoDecompressor::GetFrameDimensions(IVideoDecompressDataStruct* r) {
  if (mpContext == nullptr || r == nullptr || r->mNoTagByte != 0 || r->mDataSize == 0 || r->mpData == nullptr ||
      FrameType(r->mpData) == 0)
    return 0;
  unsigned long type = 0, width = 0, height = 0;
  DecompressGetFrameAttributes(mpContext, r->mpData + 1, r->mDataSize - 1, &type, &width, &height);
  if (r->mpHeight != nullptr) *r->mpHeight = static_cast<uint32_t>(height);
  if (r->mpWidth != nullptr) *r->mpWidth = static_cast<uint32_t>(width);
  return 1;
}

int VelvikVideoDecompressor::BlitTo32(IVideoBlitTo32Struct* b) {
  if (mpContext == nullptr || b == nullptr) return 0;
  BlitYUVto32(mpContext, b->mX, b->mY, b->mCount, b->mpDest);
  return 1;
}

int VelvikVideoDecompressor::BlitTo32Single(IVideoBlitTo32SingleStruct* b) {
  if (mpContext == nullptr || b == nullptr) return 0;
  BlitYUVto32Single(mpContext, b->mX, b->mY, b->mpDest);
  return 1;
}

namespace {
// Formats 4, 5 and 6 pass through unchanged; any other value becomes 1555.
EPixelFormat SixteenBitFormat(int32_t format) {
  return (format == 4 || format == 5 || format == 6) ? static_cast<EPixelFormat>(format) : kPixelFormat1555;
}
}  // namespace

int VelvikVideoDecompressor::BlitTo16(IVideoBlitTo16Struct* b) {
  if (mpContext == nullptr || b == nullptr) return 0;
  BlitYUVto16(mpContext, b->mX, b->mY, b->mCount, b->mpDest, SixteenBitFormat(b->mFormat));
  return 1;
}

int VelvikVideoDecompressor::BlitTo16Single(IVideoBlitTo16SingleStruct* b) {
  if (mpContext == nullptr || b == nullptr) return 0;
  BlitYUVto16Single(mpContext, b->mX, b->mY, b->mpDest, SixteenBitFormat(b->mFormat));
  return 1;
}
