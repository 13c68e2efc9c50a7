// Frames of textured quads through the draw manager side by side with SDL2's renderer
// drawing the same quads with SDL_RenderGeometry, both on Mesa. Debian's SDL2 has no OpenGL
// ES 1.x renderer, so its OpenGL ES 2 renderer runs (offscreen video driver); the APIs
// differ: our quads carry depth and are kept in GL buffers between frames, SDL's are sent
// whole every frame. Arguments: quad count, and 1 when 10% of the quads move each frame.
// Both sides finish every frame (glFinish) before presenting it: presenting an off-screen
// surface finishes ours, and a frame measured unfinished on one side only would compare
// queued commands with drawn pixels.
// Our GL calls per frame are counted by interposition (the counter does not see SDL's).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <vector>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include "BenchDeviceRoot.h"
#include "GLCallCounter.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSide = 16;  // quad and texture size in pixels

// The same texels for both sides: a small opaque pattern.
std::vector<uint8_t> Texels() {
  std::vector<uint8_t> rgb(kSide * kSide * 3);
  for (int i = 0; i < kSide * kSide; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(i * 7);
    rgb[3 * i + 1] = static_cast<uint8_t>(255 - i);
    rgb[3 * i + 2] = static_cast<uint8_t>(i * 3);
  }
  return rgb;
}

// Quad i's bottom-left corner, the same on both sides.
int QuadX(int i) { return (i * 7919) % (kWidth - kSide); }
int QuadY(int i) { return (i * 104729) % (kHeight - kSide); }
// The quads that move in frame f: every tenth, a different tenth each frame, scattered over
// the lists' data as moving things are in a scene.
int FirstMoving(int f) { return f % 10; }
int Step(int f) { return (f / 10) % 2 ? -1 : 1; }

class Quad : public CGraphicElement {
 public:
  explicit Quad(boost::shared_ptr<CDrawChunk> chunk) { mChunks.push_back(chunk); }
};

boost::shared_ptr<CTexturedChunk> QuadChunk(const boost::shared_ptr<CTexture>& texture, int i, int n) {
  boost::shared_ptr<CTexturedChunk> chunk(new CTexturedChunk(4, 6));
  const tFixed s = tFixed::FromInt(kSide), z = tFixed::FromReal(5.0 * i / n);
  chunk->mVertices = {{tFixed(), s, z}, {s, s, z}, {tFixed(), tFixed(), z}, {s, tFixed(), z}};
  chunk->mIndices = {0, 1, 2, 2, 1, 3};
  chunk->mTexCoords = {{tFixed(), tFixed()}, {ONE_X, tFixed()}, {tFixed(), ONE_X}, {ONE_X, ONE_X}};
  chunk->setTexture(texture);
  return chunk;
}

void BM_Sparvo2D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool moving = state.range(1) != 0;
  CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(kWidth), tFixed::FromInt(kHeight)}, tColor{0, 0, 0, 255}, kWidth,
                                kHeight);
  tImageInfo info{PAL_NONE, PF_RGB888, kSide, kSide};
  boost::shared_ptr<CTexture> texture(new CTexture(info, false));
  const std::vector<uint8_t> texels = Texels();
  std::copy(texels.begin(), texels.end(), texture->mpImage);
  texture->InitGLTexture();
  std::vector<boost::shared_ptr<Quad>> quads;
  for (int i = 0; i < n; ++i) {
    quads.emplace_back(new Quad(QuadChunk(texture, i, n)));
    quads.back()->moveTo(tVect2{tFixed::FromInt(QuadX(i)), tFixed::FromInt(QuadY(i))});
    CDrawManager::Instance()->add(quads.back());
  }
  CGraphics2D* graphics = CGraphics2D::Instance();
  CDrawManager* manager = CDrawManager::Instance();
  graphics->clearBuffer();
  manager->drawAll();
  graphics->swapBuffer();
  gltest::ClearFrames();
  int frame = 0;
  for (auto _ : state) {
    if (moving) {
      const tVect2 by{tFixed::FromInt(Step(frame)), tFixed()};
      for (int i = FirstMoving(frame); i < n; i += 10) quads[i]->moveBy(by);
    }
    graphics->clearBuffer();
    manager->drawAll();
    graphics->swapBuffer();
    ++frame;
  }
  long draws = 0, uploads = 0;
  const std::vector<gltest::GLCalls> frames = gltest::Frames();
  for (const gltest::GLCalls& c : frames) {
    draws += c.draws();
    uploads += c.bufferUploads();
  }
  const double count = frames.empty() ? 1 : static_cast<double>(frames.size());
  state.counters["draws/frame"] = draws / count;
  state.counters["uploads/frame"] = uploads / count;
  quads.clear();
  texture.reset();
  CGraphics2D::Instance()->cleanup();
}

void BM_SDL2(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool moving = state.range(1) != 0;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("quads", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STATIC, kSide, kSide) : nullptr;
  if (!texture) {
    state.SkipWithError(SDL_GetError());
    SDL_Quit();
    return;
  }
  const std::vector<uint8_t> texels = Texels();
  SDL_UpdateTexture(texture, nullptr, texels.data(), kSide * 3);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  // SDL's own GL library, with its context current while the renderer draws.
  using FinishFunction = void (*)();
  const auto finish = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
  if (!finish) {
    state.SkipWithError("no glFinish in SDL's GL library");
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  std::vector<SDL_Vertex> vertices(4 * n);
  std::vector<int> indices(6 * n);
  const SDL_Color white{255, 255, 255, 255};
  for (int i = 0; i < n; ++i) {
    const float x = static_cast<float>(QuadX(i)), y = static_cast<float>(QuadY(i)), s = kSide;
    vertices[4 * i + 0] = SDL_Vertex{{x, y}, white, {0, 0}};
    vertices[4 * i + 1] = SDL_Vertex{{x + s, y}, white, {1, 0}};
    vertices[4 * i + 2] = SDL_Vertex{{x, y + s}, white, {0, 1}};
    vertices[4 * i + 3] = SDL_Vertex{{x + s, y + s}, white, {1, 1}};
    const int base = 4 * i, quad[] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) indices[6 * i + k] = base + quad[k];
  }
  int frame = 0;
  for (auto _ : state) {
    if (moving) {
      const float by = static_cast<float>(Step(frame));
      for (int i = FirstMoving(frame); i < n; i += 10)
        for (int k = 0; k < 4; ++k) vertices[4 * i + k].position.x += by;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderGeometry(renderer, texture, vertices.data(), 4 * n, indices.data(), 6 * n);
    SDL_RenderFlush(renderer);  // SDL holds the frame's commands back until asked
    finish();
    SDL_RenderPresent(renderer);
    ++frame;
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int moving : {0, 1})
    for (int n : {100, 1000, 10000}) b->Args({n, moving});
}

BENCHMARK(BM_Sparvo2D)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SDL2)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
