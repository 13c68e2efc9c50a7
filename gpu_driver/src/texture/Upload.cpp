// Upload converters: the inline read of the caller's layout and the inline store of the level's,
// put together per pair at compile time, walked over the level in 2x2 blocks.
#include "texture/Upload.h"

#include <cstring>
#include <type_traits>

#include "texture/TexelOps.h"
#include "texture/Tiling.h"
#include "texture/UploadQuads.inc"

namespace EGL {
namespace {
using namespace texel;

template <Texel T>
struct Layout;

#define TG4_LAYOUT(texel, bytes, read, store)                                                  \
  template <>                                                                                  \
  struct Layout<Texel::texel> {                                                                \
    static constexpr size_t kBytes = bytes;                                                    \
    static constexpr Texel kTexel = Texel::texel;                                              \
    static TG4_TEXEL_INLINE uint32_t Read(const uint8_t* p) { return read(p); }                \
    static TG4_TEXEL_INLINE void Store(uint32_t c, uint32_t d, uint8_t* p) { store(c, d, p); } \
  };
TG4_LAYOUT(A8, 1, ReadA8, StoreA8)
TG4_LAYOUT(L8, 1, ReadL8, StoreL8)
TG4_LAYOUT(LA88, 2, ReadLA88, StoreLA88)
TG4_LAYOUT(RGB565, 2, ReadRGB565, StoreRGB565)
TG4_LAYOUT(RGBA4444, 2, ReadSourceRGBA4444, StoreRGBA4444)
TG4_LAYOUT(RGBA5551, 2, ReadRGBA5551, StoreRGBA5551)
TG4_LAYOUT(RGBA8888, 4, ReadRGBA8888, StoreRGBA8888)
#undef TG4_LAYOUT

struct RGB888 {
  static constexpr size_t kBytes = 3;
  static TG4_TEXEL_INLINE uint32_t Read(const uint8_t* p) { return ReadRGB888(p); }
};

// The dither values of the 2x2 block at even (x, y): (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
struct BlockDither {
  uint8_t d[4][4];
  constexpr BlockDither() : d() {
    for (int q = 0; q < 4; ++q) {
      int x = (q & 1) * 2, y = (q >> 1) * 2;
      d[q][0] = kBayer[y][x];
      d[q][1] = kBayer[y][x + 1];
      d[q][2] = kBayer[y + 1][x];
      d[q][3] = kBayer[y + 1][x + 1];
    }
  }
};
constexpr BlockDither kBlockDither;

template <class S, class D>
struct Convert {
  static constexpr size_t kIn = S::kBytes, kOut = D::kBytes;
  static TG4_TEXEL_INLINE void One(const uint8_t* in, uint8_t* out, uint32_t d) { D::Store(S::Read(in), d, out); }
  static TG4_TEXEL_INLINE void Block(const uint8_t* in0, const uint8_t* in1, uint8_t* out, const uint8_t* d) {
    One(in0, out, d[0]);
    One(in0 + kIn, out + kOut, d[1]);
    One(in1, out + 2 * kOut, d[2]);
    One(in1 + kIn, out + 3 * kOut, d[3]);
  }
  static TG4_TEXEL_INLINE bool Quad(const uint8_t* in, size_t r, uint8_t* out) {
    if constexpr (kIn == 4 && std::is_same_v<S, Layout<Texel::RGBA8888>>) {
      return ConvertQuad8888<D::kTexel>(in, r, out);
    } else {
      return false;
    }
  }
};

// The same packed layout: texels move unchanged.
template <size_t N>
struct Copy {
  static constexpr size_t kIn = N, kOut = N;
  static TG4_TEXEL_INLINE void One(const uint8_t* in, uint8_t* out, uint32_t) { std::memcpy(out, in, N); }
  static TG4_TEXEL_INLINE void Block(const uint8_t* in0, const uint8_t* in1, uint8_t* out, const uint8_t*) {
    std::memcpy(out, in0, 2 * N);
    std::memcpy(out + 2 * N, in1, 2 * N);
  }
  static TG4_TEXEL_INLINE bool Quad(const uint8_t* in, size_t r, uint8_t* out) { return CopyQuad<N>(in, r, out); }
};

template <class C>
void Walk(const UploadArea& a) {
  const uint32_t x0 = a.x, y0 = a.y, x1 = a.x + a.width, y1 = a.y + a.height, s = a.swizzle;
  auto in = [&a, x0, y0](uint32_t x, uint32_t y) {
    return a.source + size_t(y - y0) * a.rowBytes + size_t(x - x0) * C::kIn;
  };
  if (s == 0) {  // row order
    for (uint32_t y = y0; y < y1; ++y) {
      uint8_t* out = a.level + (size_t(y) * a.stride + x0) * C::kOut;
      for (uint32_t x = x0; x < x1; ++x, out += C::kOut) C::One(in(x, y), out, kBayer[y & 3][x & 3]);
    }
    return;
  }
  auto single = [&a, &in, s](uint32_t x, uint32_t y) {
    C::One(in(x, y), a.level + size_t(ColumnOffset(x, s) + RowOffset(y, s, a.stride)) * C::kOut, kBayer[y & 3][x & 3]);
  };
  // The aligned inside goes in blocks of b x b texels, contiguous in the Z order (4x4 blocks when
  // the tiles allow: a whole cache line of 8888 texels, and the whole dither matrix); the edges
  // texel by texel.
  const uint32_t b = s >= 2 ? 4 : 2;
  const uint32_t bx0 = (x0 + b - 1) & ~(b - 1), bx1 = x1 & ~(b - 1), by0 = (y0 + b - 1) & ~(b - 1), by1 = y1 & ~(b - 1);
  if (bx0 >= bx1 || by0 >= by1) {
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) single(x, y);
    return;
  }
  for (uint32_t y = y0; y < y1; ++y) {
    if (y < by0 || y >= by1) {
      for (uint32_t x = x0; x < x1; ++x) single(x, y);
      continue;
    }
    for (uint32_t x = x0; x < bx0; ++x) single(x, y);
    for (uint32_t x = bx1; x < x1; ++x) single(x, y);
  }
  const size_t r = a.rowBytes;
  if (b == 2) {
    for (uint32_t y = by0; y < by1; y += 2) {
      const uint32_t row = RowOffset(y, s, a.stride);
      const uint8_t* in0 = in(bx0, y);
      const uint8_t* dither = kBlockDither.d[y & 2];  // quarter (y & 2) | (x & 2) / 2
      for (uint32_t x = bx0; x < bx1; x += 2, in0 += 2 * C::kIn) {
        C::Block(in0, in0 + r, a.level + size_t(ColumnOffset(x, s) + row) * C::kOut, dither + (x & 2) * 2);
      }
    }
    return;
  }
  auto quad = [r](const uint8_t* in0, uint8_t* out) {
    if (C::Quad(in0, r, out)) return;
    const uint8_t* in2 = in0 + 2 * r;
    C::Block(in0, in0 + r, out, kBlockDither.d[0]);
    C::Block(in0 + 2 * C::kIn, in0 + r + 2 * C::kIn, out + 4 * C::kOut, kBlockDither.d[1]);
    C::Block(in2, in2 + r, out + 8 * C::kOut, kBlockDither.d[2]);
    C::Block(in2 + 2 * C::kIn, in2 + r + 2 * C::kIn, out + 12 * C::kOut, kBlockDither.d[3]);
  };
  // Bands of 8 rows where the tiles allow go 8x8 texels at a time: four 4x4 blocks, one run of 64
  // texels in the level; the rest 4x4 blocks. The column's place is kept as tile start and Z
  // part, which steps by a dilated add.
  const uint32_t m = (1u << s) - 1;
  const size_t down = 4 * r, z4 = 32 * C::kOut;  // a 4x4 block below: 4 rows on, 32 texels on
  for (uint32_t y = by0; y < by1;) {
    const bool eight = s >= 3 && (y & 7) == 0 && y + 8 <= by1;
    const uint8_t* in0 = in(bx0, y);
    uint8_t* level = a.level + size_t(RowOffset(y, s, a.stride)) * C::kOut;
    uint32_t tile = (bx0 & ~m) << s, z = SpreadBits(bx0 & m);
    for (uint32_t x = bx0; x < bx1;) {
      uint8_t* out = level + size_t(tile + z) * C::kOut;
      uint32_t step = eight && (x & 7) == 0 && x + 8 <= bx1 ? 8 : 4;
      quad(in0, out);
      if (eight) quad(in0 + down, out + z4);
      if (step == 8) {
        quad(in0 + 4 * C::kIn, out + 16 * C::kOut);
        quad(in0 + down + 4 * C::kIn, out + 48 * C::kOut);
      }
      x += step;
      in0 += step * C::kIn;
      if ((x & m) == 0) {
        tile += 1u << (2 * s);
        z = 0;
      } else {
        z = ((z | 0xAAAAAAAAu) + 4 * step) & 0x55555555u;
      }
    }
    y += eight ? 8 : 4;
  }
}

using Walker = void (*)(const UploadArea&);

template <class S>
Walker To(Texel level) {
  switch (level) {
    case Texel::A8: return Walk<Convert<S, Layout<Texel::A8>>>;
    case Texel::L8: return Walk<Convert<S, Layout<Texel::L8>>>;
    case Texel::LA88: return Walk<Convert<S, Layout<Texel::LA88>>>;
    case Texel::RGB565: return Walk<Convert<S, Layout<Texel::RGB565>>>;
    case Texel::RGBA4444: return Walk<Convert<S, Layout<Texel::RGBA4444>>>;
    case Texel::RGBA5551: return Walk<Convert<S, Layout<Texel::RGBA5551>>>;
    case Texel::RGBA8888: return Walk<Convert<S, Layout<Texel::RGBA8888>>>;
    default: return nullptr;
  }
}

Walker Choose(Texel source, Texel level) {
  if (source == level) {
    switch (FormatOf(level).bytesPerTexel) {
      case 1: return Walk<Copy<1>>;
      case 2: return Walk<Copy<2>>;
      case 4: return Walk<Copy<4>>;
      default: return nullptr;
    }
  }
  switch (source) {
    case Texel::A8: return To<Layout<Texel::A8>>(level);
    case Texel::L8: return To<Layout<Texel::L8>>(level);
    case Texel::LA88: return To<Layout<Texel::LA88>>(level);
    case Texel::RGB565: return To<Layout<Texel::RGB565>>(level);
    case Texel::RGBA4444: return To<Layout<Texel::RGBA4444>>(level);
    case Texel::RGBA5551: return To<Layout<Texel::RGBA5551>>(level);
    case Texel::RGBA8888: return To<Layout<Texel::RGBA8888>>(level);
    case Texel::RGB888: return To<RGB888>(level);
    default: return nullptr;
  }
}
}  // namespace

bool UploadTexels(Texel source, Texel level, const UploadArea& area) {
  Walker walk = Choose(source, level);
  if (walk == nullptr) return false;
  walk(area);
  return true;
}

}  // namespace EGL
