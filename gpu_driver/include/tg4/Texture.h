// Textures as the core reads them: each mip level in its own device memory, in one of eight
// hardware texel formats, Morton-tiled, with the 16-byte hardware descriptor.
#ifndef TG4_TEXTURE_H
#define TG4_TEXTURE_H

#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>

namespace EGL {

class TG4_API TextureLevel {
 public:
  TextureLevel();
  virtual ~TextureLevel();
  TextureLevel(const TextureLevel&) = delete;
  TextureLevel& operator=(const TextureLevel&) = delete;

  int SetFormat(uint32_t format, uint32_t type);
  int IsCompressedTexture() const;
  int Create(uint32_t format, uint32_t type, int width, int height);
  // Takes over the caller's reference to `memory` (memory the caller already filled).
  int Assign(Memory* memory, uint32_t format, uint32_t type, int width, int height, int stride, int swizzle);
  int CopyBits(const void* pixels, uint32_t format, uint32_t type, int alignment, int x, int y, int width, int height);
  int CopyHalf(const TextureLevel* source);

  int32_t IsChanged() const { return m_Changed; }
  void ClearChanged() { m_Changed = 0; }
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
  Texture();
  ~Texture() override;

  int SetParameter(uint32_t pname, const void* params, int type);
  int SetParameterv(uint32_t pname, const void* params, int type);
  int GetParameterv(uint32_t pname, int32_t* values) const;
  TextureLevel* CreateLevel(int flag, int level, uint32_t format, uint32_t type, int width, int height);
  TextureLevel* AssignLevel(Memory* memory, int flag, int level, uint32_t format, uint32_t type, int width,
                            int height, int stride, int swizzle);
  void ReleaseLevel(int level);
  void CheckMaxLevel();
  int GenerateMipmap();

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

#endif
