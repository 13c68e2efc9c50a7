// Textures as the core reads them: each mip level in its own device memory, in one of eight
// hardware texel formats, Morton-tiled, with the 16-byte hardware descriptor.
#pragma once

#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>

namespace EGL {

class TG4_API TextureLevel {
 public:
  // Empty: no format and no memory. The destructor releases the memory.
  TextureLevel();
  virtual ~TextureLevel();
  TextureLevel(const TextureLevel&) = delete;
  TextureLevel& operator=(const TextureLevel&) = delete;

  // 1 for a GL format and type pair the core has a texel format for, else 0.
  int SetFormat(uint32_t format, uint32_t type);
  // 1 for an ETC1 or paletted GL format, else 0.
  int IsCompressedTexture() const;
  // Gives the level device memory for that format and size, reusing its own when unshared and
  // equal: 1, or 0 for an unaccepted format or when no memory can be had (the level is then empty).
  int Create(uint32_t format, uint32_t type, int width, int height);
  // Takes over the caller's reference to `memory` (memory the caller already filled).
  int Assign(Memory* memory, uint32_t format, uint32_t type, int width, int height, int stride, int swizzle);
  // Converts and tiles a rectangle of the caller's pixels into the level: 1, also for an empty
  // rectangle; 0 without memory or pixels, for an unaccepted format, or when a copy can't be had.
  int CopyBits(const void* pixels, uint32_t format, uint32_t type, int alignment, int x, int y, int width, int height);
  // Fills this level from the one above by 2x2 averaging: 1, or 0 for a null, compressed or
  // unknown source.
  int CopyHalf(const TextureLevel* source);

  // Set by every change of the level's texels or memory; the user of the texture clears it.
  int32_t IsChanged() const { return m_Changed; }
  void ClearChanged() { m_Changed = 0; }
  // The level as described; 0 and null when empty. The memory stays the level's.
  uint32_t GetFormatWord() const { return m_FormatWord; }
  uint16_t GetBytesPerTexel() const { return m_BytesPerTexel; }
  int32_t GetWidth() const { return m_Width; }
  int32_t GetHeight() const { return m_Height; }
  uint32_t GetFormat() const { return m_Format; }
  uint32_t GetType() const { return m_Type; }
  uint8_t GetLayout() const { return m_Layout; }
  uint32_t GetSwizzle() const { return m_Layout & 0x0F; }
  uint16_t GetStride() const { return m_Stride; }
  uint32_t GetPhysical() const { return m_Physical; }
  Memory* GetMemory() const { return m_pMemory; }
  // The texel index of (x, y) in this level's layout.
  uint32_t TexelIndex(uint32_t x, uint32_t y) const;

 private:
  void ClearFormat();
  int32_t m_Changed;
  uint32_t m_FormatWord;
  uint16_t m_BytesPerTexel;
  int32_t m_Width;
  int32_t m_Height;
  uint32_t m_Format;
  uint32_t m_Type;
  uint8_t m_Layout;
  uint16_t m_Stride;
  uint32_t m_Physical;
  Memory* m_pMemory;
};

class TG4_API Texture : public NamedObject {
 public:
  static constexpr int kLevels = 16;
  // Default parameters: nearest-mipmap-linear and linear filters, repeat, no mipmap generation. The
  // destructor destroys every level.
  Texture();
  ~Texture() override;

  // One filter, wrap or mipmap value in the caller's data type: 1, or 0 (nothing changed) for an
  // unknown name or value. The v form also takes the crop rectangle and answers 1 for null params.
  int SetParameter(uint32_t pname, const void* params, int type);
  int SetParameterv(uint32_t pname, const void* params, int type);
  // The number of values written: 1 for a filter, wrap or mipmap name, 4 for the crop, 0 else.
  int GetParameterv(uint32_t pname, int32_t* values) const;
  // The level, owned by the texture, with memory for that size; null (slot emptied) on failure, and
  // null when width and height are both 0, which releases the level.
  TextureLevel* CreateLevel(int flag, int level, uint32_t format, uint32_t type, int width, int height);
  // The level over the caller's filled memory, whose reference it takes over; null on failure, the
  // empty level object staying in its slot.
  TextureLevel* AssignLevel(Memory* memory, int flag, int level, uint32_t format, uint32_t type, int width, int height,
                            int stride, int swizzle);
  // Destroys the level and its memory.
  void ReleaseLevel(int level);
  // Records in the descriptor the highest level up to which every level exists at half the size.
  void CheckMaxLevel();
  // Builds the smaller levels, each from the one above while its sides are even: 0 when level 0
  // has no memory, else 1, even when a level could not be made (the generation stops there).
  int GenerateMipmap();

  // The level, owned by the texture, null when absent or out of range; the 16-byte hardware
  // descriptor; the flag set by every accepted parameter, the constructor's defaults included.
  TextureLevel* GetLevel(int level) const { return level >= 0 && level < kLevels ? m_Levels[level] : nullptr; }
  const uint8_t* GetDescriptor() const { return m_Descriptor; }
  int32_t IsParametersChanged() const { return m_ParametersChanged; }

 private:
  void DescribeLevel0(int flag);
  TextureLevel* m_Levels[kLevels];
  uint32_t m_MinFilter;
  uint32_t m_MagFilter;
  uint32_t m_WrapS;
  uint32_t m_WrapT;
  int32_t m_Crop[4];
  uint8_t m_Descriptor[16];
  int32_t m_GenerateMipmap;
  uint32_t m_Reserved[4];
  int32_t m_ParametersChanged;
  uint32_t m_Reserved2;
};

// Whether GL_RGBA/GL_UNSIGNED_BYTE levels keep 8 bits per channel: -1 until the first such
// level decides it from the flag files, then 0 or 1 for the life of the process.
extern TG4_API int32_t gUseTextureOriginalSize;

}  // namespace EGL

// The caller's row stride: width * bytesPerTexel rounded up to a multiple of `alignment`.
extern "C" TG4_API int __retrieve_source_texture_stride(int width, int bytesPerTexel, int alignment);
