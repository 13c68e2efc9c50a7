// Chunk walk and reader limits shared by the PNG readers of the framework, the 2D library and
// the player's platform layer.
#include <SparvoJSON/PngGuard.h>

#include <png.h>

#include <cstdint>
#include <cstring>

namespace {
// Deflate codes at best 258 repeated bytes in two bits: no image data inflates further.
const uint64_t kDeflateBestRatio = 1032;
// No chunk the readers keep (palette, transparency) comes near this.
const png_alloc_size_t kMaxChunkBytes = 1u << 20;
const png_uint_32 kMaxKeptChunks = 16;

uint32_t Big32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Bits per pixel of a colour type and sample depth; 0 for a pair no PNG has.
unsigned BitsPerPixel(unsigned colourType, unsigned depth) {
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return 0;
  switch (colourType) {
    case 0: return depth;
    case 2: return 3 * depth;
    case 3: return depth;
    case 4: return 2 * depth;
    case 6: return 4 * depth;
    default: return 0;
  }
}

// Whether the filtered rows of the picture (a filter byte and the packed samples of each row
// of each interlace pass) number at most limit bytes. No product passes 64 bits.
bool RowsWithin(uint32_t width, uint32_t height, unsigned bits, bool interlaced, uint64_t limit) {
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  static const Pass kWhole[] = {{0, 0, 1, 1}};
  static const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const Pass* passes = interlaced ? kAdam7 : kWhole;
  const size_t count = interlaced ? 7 : 1;
  uint64_t left = limit;
  for (size_t i = 0; i < count; ++i) {
    const Pass& p = passes[i];
    if (width <= p.x || height <= p.y) continue;
    const uint64_t columns = (uint64_t{width} - p.x + p.dx - 1) / p.dx;
    const uint64_t rows = (uint64_t{height} - p.y + p.dy - 1) / p.dy;
    const uint64_t rowBytes = 1 + (columns * bits + 7) / 8;
    if (rows > left / rowBytes) return false;
    left -= rows * rowBytes;
  }
  return true;
}

// readAt(offset, out, n) reads n bytes at offset of a PNG of size bytes.
template <typename ReadAt>
bool CheckLayout(uint64_t size, ReadAt readAt) {
  unsigned char header[8 + 13];
  if (size < 8 + sizeof header + 4 || !readAt(8, header, sizeof header)) return false;
  if (Big32(header) != 13 || std::memcmp(header + 4, "IHDR", 4) != 0) return false;
  const uint32_t width = Big32(header + 8), height = Big32(header + 12);
  const unsigned bits = BitsPerPixel(header[17], header[16]);
  if (width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX || bits == 0) return false;

  uint64_t imageData = 0;
  for (uint64_t at = 8; size - at >= 8;) {
    unsigned char chunk[8];
    if (!readAt(at, chunk, 8)) return false;
    const uint32_t length = Big32(chunk);
    const bool isImageData = std::memcmp(chunk + 4, "IDAT", 4) == 0;
    if (length > PNG_UINT_31_MAX) return false;
    if (uint64_t{length} + 12 > size - at) {
      // Image data cut short counts as far as it goes; the read fails where it ends.
      if (!isImageData) return false;
      imageData += size - at - 8;
      break;
    }
    if (isImageData) imageData += length;
    if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
    at += uint64_t{length} + 12;
  }
  return RowsWithin(width, height, bits, header[20] != 0, imageData * kDeflateBestRatio);
}
}  // namespace

bool PngGuard::CheckBytes(const unsigned char* data, size_t count) {
  if (data == nullptr) return false;
  return CheckLayout(count, [data](uint64_t at, unsigned char* out, size_t n) {
    std::memcpy(out, data + at, n);
    return true;
  });
}

bool PngGuard::CheckFile(FILE* file) {
  if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file);
  if (size < 0) return false;
  const bool fits = CheckLayout(static_cast<uint64_t>(size), [file](uint64_t at, unsigned char* out, size_t n) {
    return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
  });
  return std::fseek(file, 0, SEEK_SET) == 0 && fits;
}

void PngGuard::LimitReader(png_struct_def* png) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxKeptChunks);
}
