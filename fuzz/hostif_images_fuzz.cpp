// Arbitrary bytes as a player's image (first byte: the target format): the header either
// reads or not, a size it gives never asks the player for a target past the 512 MiB one
// decode may cost, and a decode writes only inside a target of that size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/ImageCodecs.h"

namespace {
// Small targets come from malloc, where the sanitizer sees a write one byte past their end.
// A large one, as a short file may claim, is mapped with a locked page after it: only the pages
// the decode writes take memory, and the fuzzer's limits judge what the decode costs.
const size_t kMallocTarget = size_t{16} << 20;

class Target {
 public:
  explicit Target(size_t bytes) : mBytes(bytes) {
    if (bytes <= kMallocTarget) {
      mPixels = static_cast<unsigned char*>(std::malloc(bytes));
      return;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mMapped = (bytes + page - 1) / page * page + page;
    void* map = mmap(nullptr, mMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED) return;
    mPixels = static_cast<unsigned char*>(map);
    // The target ends at the page's end, so that the first byte past it is locked.
    mprotect(mPixels + mMapped - page, page, PROT_NONE);
    mPixels += mMapped - page - bytes;
  }
  ~Target() {
    if (mMapped == 0) {
      std::free(mPixels);
    } else if (mPixels != nullptr) {
      const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
      munmap(mPixels - (mMapped - page - mBytes), mMapped);
    }
  }
  unsigned char* mPixels = nullptr;

 private:
  size_t mBytes;
  size_t mMapped = 0;
};
}  // namespace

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
  // Rows of width x 4 bytes hold every format's rows.
  if (!known || info.mWidth == 0 || info.mHeight == 0) return 0;
  if (uint64_t{4} * info.mWidth * info.mHeight > (uint64_t{512} << 20)) __builtin_trap();
  const uint32_t stride = 4u * info.mWidth;
  Target pixels(static_cast<size_t>(stride) * info.mHeight);
  if (pixels.mPixels == nullptr) return 0;
  FI_DecodeImageInfo target{stride, pixels.mPixels, format};
  if (CheckIfPng(&data)) {
    DecodePngImage(&data, &target);
  } else {
    DecodeJpegImage(&data, &target);
  }
  return 0;
}
