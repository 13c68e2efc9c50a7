// Uploads over every accepted source pair into every stored format, at odd sizes, offsets, row
// alignments and mip levels, and the mip chains built from them. The digests are those of the
// levels written one texel at a time through a reader and a store per texel, so a faster
// conversion must store the very same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "TextureTestSupport.h"

namespace {
using namespace tg4test;

struct Pair {
  uint32_t format, type;
};
const Pair kSources[] = {{kAlpha, kUByte},      {kLuminance, kUByte}, {kLuminanceAlpha, kUByte}, {kRgb, kUByte},
                         {kRgb, kUShort565},    {kRgba, kUByte},      {kRgba, kUShort4444},      {kRgba, kUShort5551},
                         {kRgb8, kUByte},       {kRgba8, kUByte},     {kRgb565, kUShort565},     {kRgba4, kUShort4444},
                         {kRgb5A1, kUShort5551}};
// Every stored format but ETC1 (GL_RGBA8 for 8888: plain GL_RGBA depends on the process's flag).
const Pair kLevels[] = {{kAlpha, kUByte},      {kLuminance, kUByte},   {kLuminanceAlpha, kUByte}, {kRgb565, kUShort565},
                        {kRgba4, kUShort4444}, {kRgb5A1, kUShort5551}, {kRgba8, kUByte}};

uint64_t TextureUploadMix(uint64_t hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

uint64_t MixLevel(uint64_t hash, const EGL::TextureLevel* level) {
  return TextureUploadMix(hash, level->GetMemory()->GetVirtual(), level->GetMemory()->GetSize());
}

std::vector<uint8_t> Pixels(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> pixels(bytes);
  std::mt19937 random(seed);
  for (uint8_t& p : pixels) p = uint8_t(random());
  return pixels;
}

TEST(TextureUpload, EveryPairStoresAsBefore) {
  struct Upload {
    int mip, width, height, x, y, w, h, alignment;
  };
  const Upload uploads[] = {
      {0, 13, 7, 3, 1, 9, 5, 1},    {0, 13, 7, 0, 0, 13, 7, 4}, {0, 37, 21, 5, 2, 31, 17, 8},
      {0, 64, 32, 0, 0, 64, 32, 4}, {2, 6, 5, 1, 1, 5, 3, 2},   {3, 1, 1, 0, 0, 1, 1, 1},
  };
  uint64_t digest = 0xCBF29CE484222325ull;
  uint32_t seed = 1;
  for (const Pair& l : kLevels) {
    for (const Pair& s : kSources) {
      for (const Upload& u : uploads) {
        TextureHolder t;
        EGL::TextureLevel* level = t->CreateLevel(0, u.mip, l.format, l.type, u.width, u.height);
        ASSERT_NE(nullptr, level);
        std::memset(level->GetMemory()->GetVirtual(), 0x5A, level->GetMemory()->GetSize());
        std::vector<uint8_t> pixels = Pixels(size_t(u.h) * (u.w * 4 + 8), seed++);
        ASSERT_EQ(1, level->CopyBits(pixels.data(), s.format, s.type, u.alignment, u.x, u.y, u.w, u.h));
        digest = MixLevel(digest, level);
      }
    }
  }
  EXPECT_EQ(0x40d74178f961d062ull, digest) << std::hex << digest;
}

TEST(TextureUpload, MipChainsAsBefore) {
  uint64_t digest = 0xCBF29CE484222325ull;
  uint32_t seed = 100;
  for (const Pair& l : kLevels) {
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{22, 10}}) {
      TextureHolder t;
      EGL::TextureLevel* level = t->CreateLevel(0, 0, l.format, l.type, width, height);
      ASSERT_NE(nullptr, level);
      std::vector<uint8_t> pixels = Pixels(size_t(width) * height * 4, seed++);
      ASSERT_EQ(1, level->CopyBits(pixels.data(), kRgba8, kUByte, 4, 0, 0, width, height));
      ASSERT_EQ(1, t->GenerateMipmap());
      // Texels inside each level only: the padding of a made level is left as allocated.
      for (int k = 0; k < 16 && t->GetLevel(k) != nullptr; ++k) {
        const EGL::TextureLevel* m = t->GetLevel(k);
        for (int y = 0; y < m->GetHeight(); ++y) {
          for (int x = 0; x < m->GetWidth(); ++x)
            digest = TextureUploadMix(digest, StoredTexel(m, x, y), m->GetBytesPerTexel());
        }
      }
    }
  }
  EXPECT_EQ(0xb3dcd1e430e8e324ull, digest) << std::hex << digest;
}

}  // namespace
