// PNG headers and pixels through libpng, read from the player's bytes in memory.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <SparvoJSON/PngGuard.h>

#include "image/ImageCodecs.h"
#include "image/ImagePixels.h"

namespace {
// The size step tells the player 16-bit sizes: larger images are refused, never cut.
const png_uint_32 kMaxSide = 65535;
// Besides the target, a decode takes the work buffer the pixels are read into when they are not
// read straight into the target (an index byte or an ARGB word a pixel: the format is not known
// at the size step), the row table, and libpng's rows (some 17 bytes a column at most, measured
// on 16-bit pictures 65,535 pixels wide).
const uint64_t kRowBytesPerColumn = 32;
struct MemoryReader {
  const unsigned char* mData;
  size_t mCount;
  size_t mPos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->mCount - reader->mPos) png_error(png, "read past the end of the image data");
  std::memcpy(out, reader->mData + reader->mPos, length);
  reader->mPos += length;
}

struct PngFreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
typedef std::unique_ptr<unsigned char, PngFreeDeleter> Buffer;

// A reader positioned after the header; owns libpng's structures.
class PngReader {
 public:
  explicit PngReader(const FI_ImageData* data) : mMemory{data->mData, data->mCount, 4} {}
  ~PngReader() {
    if (mPng != nullptr) png_destroy_read_struct(&mPng, mInfo != nullptr ? &mInfo : nullptr, nullptr);
  }
  // Creates the reader and reads the header; false on any failure.
  bool Open();
  // Reads every pixel as laid out for the target; false on any libpng error.
  bool Read(FI_DecodeImageInfo* target);

  png_structp mPng = nullptr;
  png_infop mInfo = nullptr;
  png_uint_32 mWidth = 0, mHeight = 0;
  int mDepth = 0, mColorType = 0;
  Buffer mWork;                // freed with the reader, also after a libpng error
  png_bytep* mRows = nullptr;  // row pointers, in mRowTable

 private:
  bool ReadRows();
  bool Indexed() const;
  uint64_t DecodeBytes() const;
  MemoryReader mMemory;
  Buffer mRowTable;
};

bool PngReader::Open() {
  if (mMemory.mCount < 8 || png_sig_cmp(mMemory.mData, 0, 4) != 0) return false;
  if (!PngGuard::CheckBytes(mMemory.mData, mMemory.mCount)) return false;
  mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (mPng == nullptr) return false;
  mInfo = png_create_info_struct(mPng);
  if (mInfo == nullptr) return false;
  if (setjmp(png_jmpbuf(mPng))) return false;
  png_set_read_fn(mPng, &mMemory, ReadFromMemory);
  PngGuard::LimitReader(mPng);
  png_set_sig_bytes(mPng, 4);
  png_read_info(mPng, mInfo);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(mPng, mInfo, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  mWidth = width;
  mHeight = height;
  mDepth = depth;
  mColorType = colorType;
  return mWidth > 0 && mHeight > 0 && mWidth <= kMaxSide && mHeight <= kMaxSide &&
         DecodeBytes() <= kMaxImageDecodeBytes;
}

// Palette and grey images of up to 8 bits come as one index byte per pixel and a table of
// colours; the others as ARGB words (B, G, R, A in memory).
bool PngReader::Indexed() const {
  return mDepth <= 8 && (mColorType == PNG_COLOR_TYPE_GRAY || mColorType == PNG_COLOR_TYPE_PALETTE);
}

uint64_t PngReader::DecodeBytes() const {
  const uint64_t pixels = uint64_t{mWidth} * mHeight;
  const uint64_t workPixelBytes = Indexed() ? 1 : 4;
  return (kImageTargetPixelBytes + workPixelBytes) * pixels + sizeof(png_bytep) * uint64_t{mHeight} +
         kRowBytesPerColumn * mWidth;
}

bool PngReader::ReadRows() {
  if (setjmp(png_jmpbuf(mPng))) return false;
  png_read_image(mPng, mRows);
  png_read_end(mPng, nullptr);
  return true;
}

bool PngReader::Read(FI_DecodeImageInfo* target) {
  uint32_t table[256];
  const bool indexed = Indexed();
  if (setjmp(png_jmpbuf(mPng))) return false;
  if (indexed) {
    png_set_packing(mPng);
    for (uint32_t& entry : table) entry = 0xFF000000;
    if (mColorType == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int count = 0;
      if (png_get_PLTE(mPng, mInfo, &palette, &count) != 0) {
        for (int i = 0; i < count && i < 256; ++i)
          table[i] = 0xFF000000u | (palette[i].red << 16) | (palette[i].green << 8) | palette[i].blue;
      }
      png_bytep alpha = nullptr;
      int transparent = 0;
      if (png_get_tRNS(mPng, mInfo, &alpha, &transparent, nullptr) != 0 && alpha != nullptr) {
        for (int i = 0; i < transparent && i < 256; ++i) table[i] = (table[i] & 0xFFFFFF) | (uint32_t{alpha[i]} << 24);
      }
    } else {
      png_color grey[256];
      png_build_grayscale_palette(mDepth, grey);
      for (int i = 0; i < (1 << mDepth); ++i)
        table[i] = 0xFF000000u | (grey[i].red << 16) | (grey[i].green << 8) | grey[i].blue;
    }
  } else {
    if (mDepth == 16 || mColorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_expand(mPng);
    if ((mColorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(mPng);
    png_set_strip_16(mPng);
    png_set_bgr(mPng);
    if ((mColorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(mPng, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(mPng);
  png_read_update_info(mPng, mInfo);

  const size_t pixelBytes = indexed ? 1 : 4;
  const int format = target->mFormat;
  const bool straight = !indexed && format == kFI_ImageARGB32;
  // Open held the sizes to the decode's bound: no product below wraps, on the 32-bit device either.
  mRowTable.reset(static_cast<unsigned char*>(std::malloc(sizeof(png_bytep) * mHeight)));
  if (!straight) mWork.reset(static_cast<unsigned char*>(std::malloc(pixelBytes * mWidth * mHeight)));
  if (!mRowTable || (!straight && !mWork)) return false;
  mRows = reinterpret_cast<png_bytep*>(mRowTable.get());
  for (png_uint_32 y = 0; y < mHeight; ++y)
    mRows[y] = straight ? target->mPixels + static_cast<size_t>(y) * target->mStride
                        : mWork.get() + static_cast<size_t>(y) * pixelBytes * mWidth;
  if (!ReadRows()) return false;
  if (straight || !IsImageFormat(format)) return true;

  // Indexed ARGB rows are packed at width x 4 bytes, 16-bit rows at the even width x 2.
  const size_t rowBytes = format == kFI_ImageARGB32 ? 4 * static_cast<size_t>(mWidth)
                                                    : 2 * ((static_cast<size_t>(mWidth) + 1) & ~size_t{1});
  for (png_uint_32 y = 0; y < mHeight; ++y) {
    const unsigned char* src = mRows[y];
    unsigned char* dst = target->mPixels + y * rowBytes;
    if (indexed) {
      StoreRow(dst, mWidth, format, [src, &table](uint32_t x) { return table[src[x]]; });
    } else {
      StoreRow(dst, mWidth, format, [src](uint32_t x) {
        uint32_t argb;
        std::memcpy(&argb, src + 4 * static_cast<size_t>(x), 4);
        return argb;
      });
    }
  }
  return true;
}
}  // namespace

int GetPngInfo(const FI_ImageData* data, FI_ImageInfo* info) {
  if (data == nullptr || data->mData == nullptr || info == nullptr) return 0;
  PngReader reader(data);
  if (!reader.Open()) return 0;
  const bool transparency = png_get_valid(reader.mPng, reader.mInfo, PNG_INFO_tRNS) != 0;
  int transparent = 0;
  if (transparency) png_get_tRNS(reader.mPng, reader.mInfo, nullptr, &transparent, nullptr);
  const bool alpha = (transparency && reader.mDepth <= 8) || (reader.mColorType & PNG_COLOR_MASK_ALPHA) != 0 ||
                     (reader.mColorType == PNG_COLOR_TYPE_PALETTE && reader.mDepth <= 8 && transparent != 0);
  info->mWidth = static_cast<uint16_t>(reader.mWidth);
  info->mHeight = static_cast<uint16_t>(reader.mHeight);
  info->mAlpha = alpha ? 1 : 0;
  return 1;
}

int DecodePngImage(const FI_ImageData* data, FI_DecodeImageInfo* target) {
  if (data == nullptr || data->mData == nullptr || target == nullptr || target->mPixels == nullptr) return 0;
  PngReader reader(data);
  return reader.Open() && reader.Read(target) ? 1 : 0;
}
