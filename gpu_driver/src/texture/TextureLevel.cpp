// EGL::TextureLevel: one mip level's device memory, its layout, and uploads into it.
#include <cstring>

#include <tg4/Texture.h>
#include "texture/GlEnums.h"
#include "texture/TexelFormat.h"
#include "texture/Tiling.h"
#include "texture/Upload.h"

namespace EGL {

namespace {
// m_Stride is 16-bit, so any row wider than this is refused.
constexpr uint32_t kMaxStride = 0xFFFF;

// Rounds up to a multiple of 4, matching ETC1's 4x4 blocks: 5 becomes 8.
uint32_t Align4(int v) { return (uint32_t(v) + 3) & ~3u; }

// Bytes a level of stride x rows texels needs (ETC1: half a byte per texel).
uint64_t LevelBytes(uint32_t stride, uint32_t rows, uint16_t bytesPerTexel, bool etc1) {
  // ETC1 stores 4 bits per texel: 8x8 texels take 32 bytes, four 8-byte blocks.
  uint64_t texels = uint64_t(stride) * rows;
  return etc1 ? texels / 2 : texels * bytesPerTexel;
}
}  // namespace

TextureLevel::TextureLevel()
    : m_Changed(0),
      m_FormatWord(0),
      m_BytesPerTexel(0),
      m_Width(0),
      m_Height(0),
      m_Format(0),
      m_Type(0),
      m_Layout(0),
      m_Stride(0),
      m_Physical(0),
      m_pMemory(nullptr) {}

TextureLevel::~TextureLevel() {
  if (m_pMemory != nullptr) m_pMemory->Release();
}

void TextureLevel::ClearFormat() {
  m_Width = m_Height = 0;
  m_Format = m_Type = m_FormatWord = 0;
  m_BytesPerTexel = 0;
}

// The result counts texels, not bytes; CopyHalf multiplies it by bytes per texel and the ETC1 path
// halves it.
uint32_t TextureLevel::TexelIndex(uint32_t x, uint32_t y) const {
  uint32_t swizzle = GetSwizzle();
  return ColumnOffset(x, swizzle) + RowOffset(y, swizzle, m_Stride);
}

int TextureLevel::Create(uint32_t format, uint32_t type, int width, int height) {
  // An unshared memory of the same format and size is kept as it is, contents included, and
  // m_Changed is not set.
  if (m_pMemory != nullptr && m_pMemory->GetRefCount() == 0 && format == m_Format && type == m_Type &&
      width == m_Width && height == m_Height)
    return 1;
  if (!SetFormat(format, type)) return 0;
  m_Width = width;
  m_Height = height;
  bool etc1 = m_FormatWord == FormatOf(Texel::ETC1).word;
  // Both sides are rounded to 4 before sizing: 30x17 RGB565 becomes 32x20 at 2 bytes, 1280 bytes.
  // A non-positive side gives 0 bytes and is refused below.
  uint32_t aw = width > 0 ? Align4(width) : 0, ah = height > 0 ? Align4(height) : 0;
  uint64_t bytes = LevelBytes(aw, ah, m_BytesPerTexel, etc1);
  if (bytes == 0 || bytes > 0xFFFFFFFFu || aw > kMaxStride) {  // no memory can describe it
    ClearFormat();
    return 0;
  }
  // Old memory is reused only if it is unshared and exactly the required size; otherwise it is
  // released and new memory is allocated.
  if (m_pMemory != nullptr && (m_pMemory->GetRefCount() != 0 || m_pMemory->GetSize() != bytes)) {
    m_pMemory->Release();
    m_pMemory = nullptr;
  }
  if (m_pMemory == nullptr) m_pMemory = __drv_memory_alloc(uint32_t(bytes), 64);
  if (m_pMemory == nullptr) {
    ClearFormat();
    return 0;
  }
  m_Physical = m_pMemory->GetPhysical();
  m_Stride = uint16_t(aw);
  // Bits 5-7 are kept and bit 4 is cleared; the low nibble comes from TrailingZeros and is raised
  // to at least 2 on the next line.
  m_Layout = uint8_t((m_Layout & 0xE0) | TrailingZeros(aw | ah, 15));
  if ((m_Layout & 0x0F) < 2) m_Layout = uint8_t((m_Layout & 0xF0) | 2);
  m_Changed = 1;
  return 1;
}

int TextureLevel::Assign(Memory* memory, uint32_t format, uint32_t type, int width, int height, int stride,
                         int swizzle) {
  if (!SetFormat(format, type)) return 0;
  // A stride of 0 means rows are exactly width texels.
  uint32_t rowTexels = uint32_t(stride != 0 ? stride : width);
  uint32_t maxSwizzle = 0;
  // A nonzero swizzle requires even rows and height; a request above the limit, or a negative one,
  // falls back to 0.
  if (height > 0 && (rowTexels & 1) == 0 && (height & 1) == 0)
    maxSwizzle = TrailingZeros(rowTexels | uint32_t(height), 15);
  uint32_t level = swizzle >= 0 && uint32_t(swizzle) <= maxSwizzle ? uint32_t(swizzle) : 0;
  // The level takes over memory's reference from here, including when the checks below fail; its
  // previous memory is released first.
  if (m_pMemory != nullptr) m_pMemory->Release();
  m_pMemory = memory;
  if (memory == nullptr) {
    ClearFormat();
    return 0;
  }
  // The memory must hold every texel the layout addresses, or uploads would leave it.
  bool etc1 = m_FormatWord == FormatOf(Texel::ETC1).word;
  if (width <= 0 || height <= 0 || stride < 0 || rowTexels < uint32_t(width) || rowTexels > kMaxStride ||
      LevelBytes(rowTexels, uint32_t(height), m_BytesPerTexel, etc1) > memory->GetSize()) {
    ClearFormat();
    return 0;
  }
  m_Width = width;
  m_Height = height;
  // Swizzle 0 also sets bit 4, giving 0x10.
  m_Layout = uint8_t((m_Layout & 0xE0) | level | (level == 0 ? 0x10 : 0));
  m_Physical = memory->GetPhysical();
  m_Stride = uint16_t(rowTexels);
  m_Changed = 1;
  return 1;
}

int TextureLevel::CopyBits(const void* pixels, uint32_t format, uint32_t type, int alignment, int x, int y, int width,
                           int height) {
  // An empty rectangle counts as success, with nothing written, even when there is no memory.
  if (width <= 0 || height <= 0) return 1;
  if (m_pMemory == nullptr || pixels == nullptr) return 0;
  HardwareFormat level = FormatOfWord(m_FormatWord);
  if (level.texel == Texel::None) return 0;
  bool etc1 = level.texel == Texel::ETC1;
  uint32_t sourceBytes = 8;
  Texel source = Texel::ETC1;
  if (etc1) {
    // ETC1 updates only whole block columns, starting at the top row.
    if (y != 0 || x < 0 || x % 4 != 0) return 0;
    // The rectangle must stay inside the stored blocks.
    if (uint64_t(x) + width > Align4(m_Width) || uint64_t(height) > Align4(m_Height)) return 0;
  } else {
    source = SourceTexel(format, type, &sourceBytes);
    if (source == Texel::None) return 0;
    if (x < 0 || y < 0 || int64_t(x) + width > m_Width || int64_t(y) + height > m_Height) return 0;
  }

  // The core may still read memory with another owner: write into a copy instead.
  if (m_pMemory->GetRefCount() > 0) {
    Memory* copy = __drv_memory_alloc(m_pMemory->GetSize(), 64);
    if (copy == nullptr) return 0;
    memcpy(copy->GetVirtual(), m_pMemory->GetVirtual(), m_pMemory->GetSize());
    m_pMemory->Release();
    m_pMemory = copy;
    m_Physical = copy->GetPhysical();
  }

  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  uint8_t* dst = m_pMemory->GetVirtual();
  uint32_t swizzle = GetSwizzle();
  if (etc1) {
    // Width 10 gives 3 block columns; each block row covers 4 texel rows.
    int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4, column = x / 4;
    int rowBytes = __retrieve_source_texture_stride(blocksWide, 8, alignment);
    for (int by = 0; by < blocksHigh; ++by) {
      uint32_t row = RowOffset(uint32_t(4 * by), swizzle, m_Stride);
      for (int bx = 0; bx < blocksWide; ++bx) {
        const uint8_t* block = src + size_t(by) * rowBytes + size_t(bx) * 8;
        // With 4 bits per texel, the block's byte offset is its texel index halved.
        uint8_t* out = dst + (ColumnOffset(uint32_t(4 * (column + bx)), swizzle) + row) / 2;
        // Each 8-byte block is stored with its bytes reversed.
        for (int i = 0; i < 8; ++i) out[i] = block[7 - i];
      }
    }
    m_Changed = 1;
    return 1;
  }

  // If UploadTexels fails, 0 is returned and m_Changed stays unset, though the copy-on-write above
  // may already have happened.
  size_t rowBytes = size_t(__retrieve_source_texture_stride(width, int(sourceBytes), alignment));
  UploadArea area{src, rowBytes, dst, swizzle, m_Stride, uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
  if (!UploadTexels(source, level.texel, area)) return 0;
  m_Changed = 1;
  return 1;
}

int TextureLevel::CopyHalf(const TextureLevel* source) {
  if (source == nullptr || source->m_pMemory == nullptr || m_pMemory == nullptr) return 0;
  HardwareFormat from = FormatOfWord(source->m_FormatWord), to = FormatOfWord(m_FormatWord);
  ReadTexel read = LevelReader(from.texel);
  StoreTexel store = LevelStore(to.texel);
  // Reads use the source's layout and stores the destination's dithered store; a compressed level
  // on either side is refused.
  if (read == nullptr || store == nullptr || IsCompressedTexture() || source->IsCompressedTexture()) return 0;
  // Each destination texel needs a full 2x2 block inside the source.
  if (int64_t(m_Width) * 2 > source->m_Width || int64_t(m_Height) * 2 > source->m_Height) return 0;
  const uint8_t* in = source->m_pMemory->GetVirtual();
  uint8_t* out = m_pMemory->GetVirtual();
  for (int32_t y = 0; y < m_Height; ++y) {
    for (int32_t x = 0; x < m_Width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (uint32_t k = 0; k < 4; ++k) {
        // k walks the 2x2 block: k & 1 picks the column and k >> 1 the row.
        uint32_t c = read(in + size_t(source->TexelIndex(uint32_t(2 * x) + (k & 1), uint32_t(2 * y) + (k >> 1))) *
                                   from.bytesPerTexel);
        for (int ch = 0; ch < 4; ++ch) sum[ch] += (c >> (8 * ch)) & 0xFF;
      }
      // Each channel is averaged with truncation: 255, 255, 255 and 0 sum to 765, stored as 191.
      uint32_t colour = (sum[0] / 4) | (sum[1] / 4) << 8 | (sum[2] / 4) << 16 | (sum[3] / 4) << 24;
      store(colour, uint32_t(x), uint32_t(y), out + size_t(TexelIndex(uint32_t(x), uint32_t(y))) * to.bytesPerTexel);
    }
  }
  return 1;
}

}  // namespace EGL
