// Device text of the platform layer (layout, then each glyph's outline rendered and blended)
// side by side with FreeType's cache subsystem drawing the same line from cached bitmaps into
// the same target with the same blend, and layout alone beside FT_Get_Advances.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_CACHE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BenchDeviceRoot.h"
#include "SIPlayerGraphics.h"
#include "text/FontFreeType.h"
#include "text/TextBlit.h"

namespace {
// The layer rows find the font by this path. The FreeType rows open it through pxos::HostPath.
const char kFont[] = "/PX/Base/Fonts/PXCurry.ttf";
const char kLine[] = "The quick brown fox jumps over the lazy dog, 0123456789!";
// The 800 x 64 target is drawn at size 16. The cache row turns that into 21 pixels, and the
// advances row into 16 * 64 in 26.6 units.
constexpr int kWidth = 800, kHeight = 64, kSize = 16;

// One root for the process, built on first use. Every row that finds or opens the font calls it
// first.
benchroot::DeviceRoot& Root() {
  static benchroot::DeviceRoot root;
  return root;
}

// Both draw rows share the same origin, the same clip to the whole target and the same red 200,
// with every other field zero.
FI_TextInfo Info() {
  FI_TextInfo info{};
  info.mX = 4;
  info.mY = 40;
  info.mClipRight = kWidth;
  info.mClipBottom = kHeight;
  info.mRed = 200;
  return info;
}

void LayerDraw(benchmark::State& state) {
  Root();
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(kFont));
  // The white target is not reset between rounds, so each round blends over the last one.
  std::vector<uint32_t> target(kWidth * kHeight, 0xFFFFFFFF);
  FI_TextInfo info = Info();
  const auto* text = reinterpret_cast<const unsigned char*>(kLine);
  for (auto _ : state) {
    // Layout runs every round, so the draw row times layout plus rendering and blending.
    font->Layout(text, static_cast<int>(std::strlen(kLine)), kSize, 0);
    font->Draw(BlitToFrameBuf, &info, target.data(), kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  delete font;
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}

// The cache's face requester: the face ID is the path string itself, and the face index is 0.
FT_Error OpenFace(FTC_FaceID id, FT_Library library, FT_Pointer, FT_Face* face) {
  return FT_New_Face(library, static_cast<const char*>(id), 0, face);
}

void FreeTypeCacheDraw(benchmark::State& state) {
  const std::string path = pxos::HostPath(kFont);
  FT_Library library;
  FT_Init_FreeType(&library);
  FTC_Manager manager;
  // Zeros give FreeType's default limits for faces, sizes and bytes.
  FTC_Manager_New(library, 0, 0, 0, OpenFace, nullptr, &manager);
  FTC_SBitCache sbits;
  FTC_SBitCache_New(manager, &sbits);
  FTC_CMapCache cmaps;
  FTC_CMapCache_New(manager, &cmaps);
  // Pixel width and height are 16 * 96 / 72 = 21 by integer division. The flags render a bitmap
  // from the outline and skip embedded bitmaps.
  FTC_ImageTypeRec type{const_cast<char*>(path.c_str()), kSize * 96 / 72, kSize * 96 / 72,
                        FT_LOAD_DEFAULT | FT_LOAD_RENDER | FT_LOAD_NO_BITMAP};
  std::vector<uint32_t> target(kWidth * kHeight, 0xFFFFFFFF);
  FI_TextInfo info = Info();
  for (auto _ : state) {
    int pen = 0;
    for (const char* c = kLine; *c != 0; ++c) {
      // A cmap index of -1 uses the face's default charmap.
      const FT_UInt index = FTC_CMapCache_Lookup(cmaps, type.face_id, -1, static_cast<unsigned char>(*c));
      FTC_SBit sbit;
      // A glyph whose lookup fails is skipped without moving the pen.
      if (FTC_SBitCache_Lookup(sbits, &type, index, &sbit, nullptr) != 0) continue;
      // A glyph with no pixels, such as a space, draws nothing but still advances the pen.
      if (sbit->buffer != nullptr)
        BlitToFrameBuf(&info, sbit->buffer, pen + sbit->left, -sbit->top, sbit->width, sbit->height, target.data(),
                       kWidth, kHeight);
      pen += sbit->xadvance;
    }
    benchmark::ClobberMemory();
  }
  FTC_Manager_Done(manager);
  FT_Done_FreeType(library);
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}

void LayerLayout(benchmark::State& state) {
  Root();
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(kFont));
  const auto* text = reinterpret_cast<const unsigned char*>(kLine);
  for (auto _ : state) benchmark::DoNotOptimize(font->Layout(text, static_cast<int>(std::strlen(kLine)), kSize, 0));
  delete font;
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}

// The face is loaded and sized once. Each round maps every character to its glyph index and sums
// the advances.
void FreeTypeAdvances(benchmark::State& state) {
  Root();
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face face;
  FT_New_Face(library, pxos::HostPath(kFont).c_str(), 0, &face);
  FT_Set_Char_Size(face, 0, kSize * 64, 0, 0);
  for (auto _ : state) {
    FT_Pos pen = 0;
    for (const char* c = kLine; *c != 0; ++c) {
      FT_Fixed advance = 0;
      FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<unsigned char>(*c)), FT_LOAD_NO_BITMAP, &advance);
      pen += advance;
    }
    benchmark::DoNotOptimize(pen);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}
}  // namespace

BENCHMARK(LayerDraw);
BENCHMARK(FreeTypeCacheDraw);
BENCHMARK(LayerLayout);
BENCHMARK(FreeTypeAdvances);
BENCHMARK_MAIN();
