// EGL::Texture: parameters, the hardware descriptor and the level slots.
#include <cstring>
#include <new>

#include <tg4/Texture.h>
#include "pxgpu/DataConvert.h"
#include "texture/GlEnums.h"

namespace EGL {

namespace {
// The result is a 3-bit code that SetParameter shifts into bits 1-3 of descriptor byte 4;
// NEAREST_MIPMAP_LINEAR gives 4, i.e. 0x08. An unknown value gives -1, which is refused.
int MinMode(uint32_t v) {
  switch (v) {
    case gl::NEAREST: return 0;
    case gl::LINEAR: return 1;
    case gl::NEAREST_MIPMAP_NEAREST: return 2;
    case gl::LINEAR_MIPMAP_NEAREST: return 3;
    case gl::NEAREST_MIPMAP_LINEAR: return 4;
    case gl::LINEAR_MIPMAP_LINEAR: return 5;
    default: return -1;
  }
}

// A 2-bit code: SetParameter places WRAP_S at bits 4-5 of descriptor byte 5 and WRAP_T at bits
// 0-1.
int WrapMode(uint32_t v) {
  switch (v) {
    case gl::REPEAT: return 0;
    case gl::CLAMP_TO_EDGE: return 1;
    case gl::MIRRORED_REPEAT: return 2;
    default: return -1;
  }
}
}  // namespace

Texture::Texture()
    : m_Levels(),
      m_MinFilter(0),
      m_MagFilter(0),
      m_WrapS(0),
      m_WrapT(0),
      m_Crop(),
      m_Descriptor(),
      m_GenerateMipmap(0),
      m_Reserved(),
      m_ParametersChanged(0),
      m_Reserved2(0) {
  // Byte 1 is set here, before the defaults; CheckMaxLevel later overwrites the whole byte.
  m_Descriptor[1] = 0xF0;
  const int32_t defaults[][2] = {{gl::TEXTURE_MIN_FILTER, gl::NEAREST_MIPMAP_LINEAR},
                                 {gl::TEXTURE_MAG_FILTER, gl::LINEAR},
                                 {gl::TEXTURE_WRAP_S, gl::REPEAT},
                                 {gl::TEXTURE_WRAP_T, gl::REPEAT},
                                 {gl::GENERATE_MIPMAP, 0}};
  // Defaults go through SetParameter so the GL-visible fields and the descriptor bits start out
  // agreeing; each call also sets m_ParametersChanged.
  for (const auto& d : defaults) SetParameter(uint32_t(d[0]), &d[1], EGL_DATATYPE_INT);
}

Texture::~Texture() {
  for (TextureLevel*& level : m_Levels) {
    delete level;
    level = nullptr;
  }
}

int Texture::SetParameter(uint32_t pname, const void* params, int type) {
  unsigned value = 0;
  // The value is converted from the caller's data type first; null params or a failed conversion
  // return 0 with nothing changed.
  if (params == nullptr || !DataConvert_to_enumv(&value, params, type, 1)) return 0;
  switch (pname) {
    case gl::TEXTURE_MAG_FILTER:
      if (value != gl::NEAREST && value != gl::LINEAR) return 0;
      m_MagFilter = value;
      // Bit 0 of byte 4 holds the magnification filter: 1 for LINEAR, 0 for NEAREST.
      m_Descriptor[4] = uint8_t((m_Descriptor[4] & ~1u) | (value == gl::LINEAR ? 1 : 0));
      break;
    case gl::TEXTURE_MIN_FILTER: {
      int mode = MinMode(value);
      if (mode < 0) return 0;
      m_MinFilter = value;
      m_Descriptor[4] = uint8_t((m_Descriptor[4] & ~0x0Eu) | uint32_t(mode) << 1);
      break;
    }
    case gl::TEXTURE_WRAP_S:
    case gl::TEXTURE_WRAP_T: {
      int mode = WrapMode(value);
      if (mode < 0) return 0;
      if (pname == gl::TEXTURE_WRAP_S) {
        m_WrapS = value;
        // Only WRAP_T's bits 0-1 survive; the rest of the byte is rebuilt. MIRRORED_REPEAT on S
        // writes 0x20.
        m_Descriptor[5] = uint8_t((m_Descriptor[5] & 0x03) | mode << 4);
      } else {
        m_WrapT = value;
        m_Descriptor[5] = uint8_t((m_Descriptor[5] & 0x30) | mode);
      }
      break;
    }
    // Kept as 0 or 1 only; no descriptor bit is written.
    case gl::GENERATE_MIPMAP: m_GenerateMipmap = value != 0 ? 1 : 0; break;
    default: return 0;
  }
  m_ParametersChanged = 1;
  return 1;
}

int Texture::SetParameterv(uint32_t pname, const void* params, int type) {
  if (params == nullptr) return 1;
  // The crop rectangle exists only in the vector form; every other pname is forwarded to
  // SetParameter.
  if (pname != gl::TEXTURE_CROP_RECT) return SetParameter(pname, params, type);
  int32_t crop[4];
  // All four values are converted into a local array before any is stored, so a failed conversion
  // leaves the old rectangle intact.
  if (!DataConvert_to_intv(crop, params, type, 4)) return 0;
  memcpy(m_Crop, crop, sizeof(crop));
  m_ParametersChanged = 1;
  return 1;
}

int Texture::GetParameterv(uint32_t pname, int32_t* values) const {
  if (values == nullptr) return 0;
  switch (pname) {
    case gl::TEXTURE_MIN_FILTER: values[0] = int32_t(m_MinFilter); return 1;
    case gl::TEXTURE_MAG_FILTER: values[0] = int32_t(m_MagFilter); return 1;
    case gl::TEXTURE_WRAP_S: values[0] = int32_t(m_WrapS); return 1;
    case gl::TEXTURE_WRAP_T: values[0] = int32_t(m_WrapT); return 1;
    case gl::GENERATE_MIPMAP: values[0] = m_GenerateMipmap; return 1;
    // The return value is the number of values written: 4 here, 1 for the other pnames and 0 for
    // an unknown pname.
    case gl::TEXTURE_CROP_RECT: memcpy(values, m_Crop, sizeof(m_Crop)); return 4;
    default: return 0;
  }
}

// Requires m_Levels[0] to be non-null; it is called only right after level 0 has been created or
// assigned. flag sets bit 7 of byte 0. Sizes are stored low byte first, so a width of 300 becomes
// 0x2C, 0x01 in bytes 8-9; the format word fills bytes 12-15.
void Texture::DescribeLevel0(int flag) {
  const TextureLevel* level = m_Levels[0];
  m_Descriptor[0] = flag ? 0x80 : 0;
  uint32_t width = uint32_t(level->GetWidth()), height = uint32_t(level->GetHeight()), word = level->GetFormatWord();
  m_Descriptor[8] = uint8_t(width);
  m_Descriptor[9] = uint8_t(width >> 8);
  m_Descriptor[10] = uint8_t(height);
  m_Descriptor[11] = uint8_t(height >> 8);
  for (int i = 0; i < 4; ++i) m_Descriptor[12 + i] = uint8_t(word >> (8 * i));
}

TextureLevel* Texture::CreateLevel(int flag, int level, uint32_t format, uint32_t type, int width, int height) {
  if (level < 0 || level >= kLevels) return nullptr;
  // Both dimensions zero frees the slot; if only one is zero, Create fails on its zero byte count
  // and the slot is deleted below.
  if (width == 0 && height == 0) {
    ReleaseLevel(level);
    return nullptr;
  }
  TextureLevel*& slot = m_Levels[level];
  if (slot == nullptr) slot = new (std::nothrow) TextureLevel;
  // A failed Create deletes the slot, even one that held a level before, so a refused
  // respecification leaves no level there.
  if (slot == nullptr || !slot->Create(format, type, width, height)) {
    delete slot;
    slot = nullptr;
    return nullptr;
  }
  if (level == 0) DescribeLevel0(flag);
  CheckMaxLevel();
  return slot;
}

TextureLevel* Texture::AssignLevel(Memory* memory, int flag, int level, uint32_t format, uint32_t type, int width,
                                   int height, int stride, int swizzle) {
  if (level < 0 || level >= kLevels) return nullptr;
  TextureLevel*& slot = m_Levels[level];
  if (slot == nullptr) slot = new (std::nothrow) TextureLevel;
  // Unlike CreateLevel, a failed Assign keeps the slot, with its format cleared.
  if (slot == nullptr || !slot->Assign(memory, format, type, width, height, stride, swizzle)) return nullptr;
  if (level == 0) DescribeLevel0(flag);
  CheckMaxLevel();
  return slot;
}

void Texture::ReleaseLevel(int level) {
  if (level < 0 || level >= kLevels) return;
  delete m_Levels[level];
  m_Levels[level] = nullptr;
  if (level == 0) {
    // Clears bit 7 and the size and format bytes 8-15 that DescribeLevel0 wrote.
    m_Descriptor[0] &= 0x7F;
    memset(m_Descriptor + 8, 0, 8);
  }
}

// n counts consecutive levels after the base that are exactly base size >> k in both dimensions
// and share its format word. Base 64x32 with levels 1 (32x16) and 2 (16x8) and no level 3 gives n
// = 2. Comparing with a shift means a base width of 63 never matches a width of 31.
void Texture::CheckMaxLevel() {
  const TextureLevel* base = m_Levels[0];
  int n = 0;
  if (base != nullptr && base->GetMemory() != nullptr) {
    for (int k = 1; k <= 12; ++k) {
      const TextureLevel* level = m_Levels[k];
      if (level == nullptr || (int64_t(level->GetWidth()) << k) != base->GetWidth() ||
          (int64_t(level->GetHeight()) << k) != base->GetHeight() || level->GetFormatWord() != base->GetFormatWord())
        break;
      n = k;
    }
  }
  // Byte 1 is replaced entirely; byte 7 keeps its low nibble. k stops at 12, so n fits the nibble.
  m_Descriptor[1] = uint8_t(n << 4);
  m_Descriptor[7] = uint8_t((m_Descriptor[7] & 0x0F) | n << 4);
}

// Each pass halves the base size with CreateLevel, which also reruns CheckMaxLevel, then fills the
// new level with a 2x2 average of the level above. Base 8x6 makes level 1 at 4x3 and stops at
// level 2 because 3 is odd.
int Texture::GenerateMipmap() {
  TextureLevel* base = m_Levels[0];
  if (base == nullptr || base->GetMemory() == nullptr) return 0;
  // When bit 7 of byte 0 is set, each level above must also have a height divisible by 12, and the
  // flag is passed on to the new levels.
  bool tall = (m_Descriptor[0] & 0x80) != 0;
  int k = 1;
  for (; k < kLevels; ++k) {
    const TextureLevel* above = m_Levels[k - 1];
    if (above == nullptr || (above->GetWidth() & 1) || (above->GetHeight() & 1) || (tall && above->GetHeight() % 12))
      break;
    TextureLevel* level =
        CreateLevel(tall ? 1 : 0, k, base->GetFormat(), base->GetType(), base->GetWidth() >> k, base->GetHeight() >> k);
    if (level == nullptr) return 1;
    level->CopyHalf(m_Levels[k - 1]);
  }
  // The first slot not generated is released, so any level left there from earlier stays out of
  // the chain.
  if (k < kLevels) ReleaseLevel(k);
  return 1;
}

}  // namespace EGL
