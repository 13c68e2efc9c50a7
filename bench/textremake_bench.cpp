// Text texture remakes per second: CText rendering strings through the font service stand-in
// (FreeType, DejaVu Sans) into its texture, beside SDL2_ttf rendering the same strings with
// the same font and uploading them into a texture of SDL2's renderer. Argument: pixel size.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CText.h>
#include "BenchDeviceRoot.h"

namespace {

// Host copy of the font; main reads it, and SDL2_ttf opens it directly.
const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Device path that main copies the font to, and that CText opens.
const char kDeviceFont[] = "/PX/Base/Fonts/DejaVuSans.ttf";
const char* const kStrings[] = {"Score: 12345", "Press A to start", "The quick brown fox jumps over the lazy dog"};

void BM_CText(benchmark::State& state) {
  // Graphics are set up before the text object is built. The inner scope destroys the text before
  // cleanup() runs.
  CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(640), tFixed::FromInt(480)}, tColor{0, 0, 0, 255}, 640, 480);
  {
    Glib::ustring font = kDeviceFont;
    // The benchmark argument, 12 or 24, is the pixel size, narrowed to unsigned char.
    CText text("", font, static_cast<unsigned char>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
      // Cycles through the three strings, so no two consecutive iterations set the same text.
      text.setText(kStrings[i++ % 3]);
      benchmark::DoNotOptimize(text.getChunks());
    }
    state.SetItemsProcessed(state.iterations());
  }
  CGraphics2D::Instance()->cleanup();
}

void BM_SDL2_ttf(benchmark::State& state) {
  // The driver hint is set before SDL_Init, so it applies to the renderer created below.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("text", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  TTF_Font* font = TTF_OpenFont(kFontFile, static_cast<int>(state.range(0)));
  // A missing renderer or font skips the run, but the cleanup below still releases whatever was
  // created.
  if (!renderer || !font) {
    state.SkipWithError(SDL_GetError());
  } else {
    const SDL_Color white{255, 255, 255, 255};
    size_t i = 0;
    for (auto _ : state) {
      SDL_Surface* surface = TTF_RenderUTF8_Blended(font, kStrings[i++ % 3], white);
      SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);  // makes the upload happen
      SDL_DestroyTexture(texture);
      SDL_FreeSurface(surface);
    }
    state.SetItemsProcessed(state.iterations());
  }
  // Released in reverse order of creation, then both libraries are shut down.
  if (font) TTF_CloseFont(font);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
}

BENCHMARK(BM_CText)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SDL2_ttf)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  // The benchmark exits with 1 when the host font cannot be opened, since both benchmarks need it.
  std::ifstream in(kFontFile, std::ios::binary);
  if (!in) return 1;
  std::stringstream bytes;
  bytes << in.rdbuf();
  benchroot::WriteDeviceFile(kDeviceFont, bytes.str());
  // The last argument, 0, keeps any SDL_VIDEODRIVER already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
