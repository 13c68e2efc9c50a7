// The OpenGL ES values the texture code accepts.
#pragma once
#include <cstdint>

namespace EGL {
namespace gl {
// Standard OpenGL ES enum values; ChooseTexel and SourceTexel compare the caller's format and type
// against these exact numbers, so any other value is refused rather than converted.
constexpr uint32_t ALPHA = 0x1906, RGB = 0x1907, RGBA = 0x1908, LUMINANCE = 0x1909, LUMINANCE_ALPHA = 0x190A;
constexpr uint32_t RGB8 = 0x8051, RGBA4 = 0x8056, RGB5_A1 = 0x8057, RGBA8 = 0x8058, RGB565 = 0x8D62;
// PALETTE_FIRST through PALETTE_LAST is an inclusive range that IsCompressedTexture tests,
// alongside ETC1_RGB8.
constexpr uint32_t ETC1_RGB8 = 0x8D64, PALETTE_FIRST = 0x8B90, PALETTE_LAST = 0x8B99;
constexpr uint32_t UNSIGNED_BYTE = 0x1401, UNSIGNED_SHORT_4_4_4_4 = 0x8033, UNSIGNED_SHORT_5_5_5_1 = 0x8034,
                   UNSIGNED_SHORT_5_6_5 = 0x8363;
constexpr uint32_t NEAREST = 0x2600, LINEAR = 0x2601, NEAREST_MIPMAP_NEAREST = 0x2700, LINEAR_MIPMAP_NEAREST = 0x2701,
                   NEAREST_MIPMAP_LINEAR = 0x2702, LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr uint32_t REPEAT = 0x2901, CLAMP_TO_EDGE = 0x812F, MIRRORED_REPEAT = 0x8370;
// TEXTURE_CROP_RECT is accepted only by SetParameterv and is read back as four values.
constexpr uint32_t TEXTURE_MAG_FILTER = 0x2800, TEXTURE_MIN_FILTER = 0x2801, TEXTURE_WRAP_S = 0x2802,
                   TEXTURE_WRAP_T = 0x2803, GENERATE_MIPMAP = 0x8191, TEXTURE_CROP_RECT = 0x8B9D;
}  // namespace gl
}  // namespace EGL
