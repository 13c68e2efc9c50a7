// The choice of a level's hardware format, and the once-per-process 8888 decision.
#include <fcntl.h>
#include <unistd.h>

#include <tg4/Texture.h>
#include "pxos/FileSystem.h"
#include "texture/GlEnums.h"
#include "texture/TexelFormat.h"

namespace EGL {

// -1 means not decided yet; the first RGBA/UNSIGNED_BYTE choice sets it to 0 or 1 for the rest of
// the process.
int32_t gUseTextureOriginalSize = -1;

namespace {
bool FlagFileExists(const char* path) {
  int fd = pxos::Open(path, O_RDONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool KeepsEightBitsPerChannel() {
  // Either flag file existing turns the setting on; the files are checked only while the value is
  // still -1.
  if (gUseTextureOriginalSize < 0)
    gUseTextureOriginalSize = FlagFileExists("/flags/ogl_8888to8888") || FlagFileExists("/tmp/ogl_8888to8888") ? 1 : 0;
  return gUseTextureOriginalSize == 1;
}

// Maps a GL format and type to the stored layout. RGB and RGB8 are stored as RGB565 whatever the
// source's bit depth; RGBA/UNSIGNED_BYTE becomes RGBA4444 unless the flag keeps 8888; ALPHA and
// LUMINANCE ignore type.
Texel ChooseTexel(uint32_t format, uint32_t type) {
  using namespace gl;
  switch (format) {
    case ALPHA: return Texel::A8;
    case LUMINANCE: return Texel::L8;
    case LUMINANCE_ALPHA: return Texel::LA88;
    case RGB: return Texel::RGB565;
    case RGBA:
      if (type == UNSIGNED_SHORT_4_4_4_4) return Texel::RGBA4444;
      if (type == UNSIGNED_SHORT_5_5_5_1) return Texel::RGBA5551;
      if (type == UNSIGNED_BYTE) return KeepsEightBitsPerChannel() ? Texel::RGBA8888 : Texel::RGBA4444;
      return Texel::None;
    case RGB8: return type == UNSIGNED_BYTE ? Texel::RGB565 : Texel::None;
    case RGBA8: return type == UNSIGNED_BYTE ? Texel::RGBA8888 : Texel::None;
    case RGB565: return type == UNSIGNED_SHORT_5_6_5 ? Texel::RGB565 : Texel::None;
    case RGBA4: return type == UNSIGNED_SHORT_4_4_4_4 ? Texel::RGBA4444 : Texel::None;
    case RGB5_A1: return type == UNSIGNED_SHORT_5_5_5_1 ? Texel::RGBA5551 : Texel::None;
    case ETC1_RGB8: return type == UNSIGNED_BYTE ? Texel::ETC1 : Texel::None;
    default: return Texel::None;
  }
}
}  // namespace

// A refused pair returns 0 and leaves the previous format fields unchanged.
int TextureLevel::SetFormat(uint32_t format, uint32_t type) {
  HardwareFormat f = FormatOf(ChooseTexel(format, type));
  if (f.texel == Texel::None) return 0;
  m_Format = format;
  m_Type = type;
  m_FormatWord = f.word;
  m_BytesPerTexel = f.bytesPerTexel;
  return 1;
}

int TextureLevel::IsCompressedTexture() const {
  return m_Format == gl::ETC1_RGB8 || (m_Format >= gl::PALETTE_FIRST && m_Format <= gl::PALETTE_LAST) ? 1 : 0;
}

}  // namespace EGL

// Row bytes are rounded up to the alignment: width 5 at 3 bytes with alignment 4 gives 15, rounded
// to 16. An alignment of 1 or less does no rounding; a negative or over-range result gives 0.
int __retrieve_source_texture_stride(int width, int bytesPerTexel, int alignment) {
  int64_t row = int64_t(width) * bytesPerTexel;
  if (alignment > 1) row = (row + alignment - 1) / alignment * alignment;
  return row > INT32_MAX || row < 0 ? 0 : int(row);
}
