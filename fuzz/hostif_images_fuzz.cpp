// Arbitrary bytes as a player's image (first byte: the target format): the header either
// reads or not, and a decode writes only inside a target of the size the header gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  static const uint16_t kFormats[] = {4, 3, 2, 0, 9};
  const uint16_t format = kFormats[bytes[0] % 5];
  FI_ImageData data{bytes + 1, size - 1};
  FI_ImageInfo info{0, 0, 0};
  int known = 0;
  if (CheckIfPng(&data)) {
    known = GetPngInfo(&data, &info);
  } else if (CheckIfJpeg(&data)) {
    known = GetJpegInfo(&data, &info);
  }
  // Rows of width x 4 bytes hold every format's rows; huge images are not worth the memory.
  if (!known || static_cast<size_t>(info.mWidth) * info.mHeight > (1u << 22)) return 0;
  const uint32_t stride = 4u * info.mWidth;
  unsigned char* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(stride) * info.mHeight + 1));
  if (pixels == nullptr) return 0;
  FI_DecodeImageInfo target{stride, pixels, format};
  if (CheckIfPng(&data)) {
    DecodePngImage(&data, &target);
  } else {
    DecodeJpegImage(&data, &target);
  }
  std::free(pixels);
  return 0;
}
