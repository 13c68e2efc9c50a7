// Texture test support: GL values, texture and level helpers, reading stored texels back.
#pragma once

#include <cstdint>
#include <vector>

#include <tg4/Texture.h>

namespace tg4test {

constexpr uint32_t kAlpha = 0x1906, kRgb = 0x1907, kRgba = 0x1908, kLuminance = 0x1909, kLuminanceAlpha = 0x190A;
constexpr uint32_t kRgb8 = 0x8051, kRgba4 = 0x8056, kRgb5A1 = 0x8057, kRgba8 = 0x8058, kRgb565 = 0x8D62, kEtc1 = 0x8D64;
constexpr uint32_t kUByte = 0x1401, kUShort4444 = 0x8033, kUShort5551 = 0x8034, kUShort565 = 0x8363;

constexpr uint32_t kWordA8 = 0x44400033, kWordL8 = 0x00050033, kWordLA88 = 0x00010064, kWordRGB565 = 0x21050094,
                   kWordRGBA4444 = 0x321000C4, kWordRGBA5551 = 0x321000D4, kWordRGBA8888 = 0x012300E5,
                   kWordETC1 = 0x00051002;

// A texture of the share group's kind, made and released by the test.
struct TextureHolder {
  EGL::Texture* texture = new EGL::Texture;
  ~TextureHolder() { texture->Release(); }
  EGL::Texture* operator->() const { return texture; }
};

// The stored bytes of texel (x, y) of a level.
const uint8_t* StoredTexel(const EGL::TextureLevel* level, uint32_t x, uint32_t y);
uint32_t Stored16(const EGL::TextureLevel* level, uint32_t x, uint32_t y);
// Index of (x, y) computed the plain way: tile by tile, then bit by bit.
uint32_t NaiveIndex(uint32_t x, uint32_t y, uint32_t swizzle, uint32_t stride);

}  // namespace tg4test
