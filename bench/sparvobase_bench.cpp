// The framework's per-event and per-frame paths. The view frame's event handler, which runs
// for every touch and button event: a touch in the viewport (moved into the title's coordinates in place), a touch on
// the frame outside every button, and a button message (rewritten in place). The counter "allocs" is the number of
// allocations per event, to be kept at 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/BlitActor.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/SystemData.h>
#include "BenchDeviceRoot.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "pxos/DeviceRoot.h"

using namespace Plovix::Tessel;

namespace {
// Counts every call to the replaced global operator new below, from any thread; each benchmark
// reads it before and after its timing loop.
std::atomic<long> gAllocations{0};
}  // namespace

// Every allocation bumps gAllocations. A zero-byte request still asks malloc for one byte so that
// a non-null pointer comes back, and a malloc failure throws std::bad_alloc.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
// A title whose every hook does nothing, so the title adds no work of its own to an event.
class IdleTitle : public CAppInterface {
 public:
  void Enter() override {}
  void Update() override {}
  void Exit() override {}
};

// Built once, on the first call, by whichever benchmark runs first and before its timing loop, and
// never deleted. The config places the viewport at x 80, y 16, 320 by 240 inside the 480 by 272
// screen, so it spans x 80 to 399 and y 16 to 255. The frame is entered before it is handed out.
CGameViewFrame* Frame() {
  static CGameViewFrame* frame = [] {
    Host::SetPlatformName("VESTRIMA");
    Host::SetScreenSize(480, 272);
    const std::string doc = "/PX/Bulk/ProgramFiles/Framed/ViewFrame.json";
    benchroot::WriteDeviceFile(doc, R"({"ViewFrameConfigs":{"Default":{"x":80,"y":16,"w":320,"h":240}},)"
                                    R"("ButtonConfigs":{"Default":{}}})");
    auto* f = new CGameViewFrame(boost::shared_ptr<CAppInterface>(new IdleTitle), doc);
    f->Enter();
    return f;
  }();
  return frame;
}

template <typename Message>
void Events(benchmark::State& state, Message message) {
  CGameViewFrame* frame = Frame();
  // The count taken over the loop is divided by the iteration count: 3 allocations over 1,000
  // iterations reports 0.003.
  const long before = gAllocations;
  for (auto _ : state) {
    // Notify rewrites the message in place, so each iteration works on a fresh copy of the
    // original.
    Message copy = message;
    benchmark::DoNotOptimize(frame->Notify(copy));
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(gAllocations - before) / state.iterations());
}

void TouchInViewport(benchmark::State& state) { Events(state, CTouchMessage(tTouchData{0, 200, 100, 0})); }
void TouchOnFrame(benchmark::State& state) { Events(state, CTouchMessage(tTouchData{0, 20, 260, 0})); }
void ButtonMessage(benchmark::State& state) { Events(state, CButtonMessage(tButtonData2{0x1, 0x1, 0})); }
BENCHMARK(TouchInViewport);
BENCHMARK(TouchOnFrame);
BENCHMARK(ButtonMessage);

const char kActorFile[] = "/PX/Bulk/ProgramFiles/Sprite/actor.json";

void WriteActorFile() {
  const std::string folder = "/PX/Bulk/ProgramFiles/Sprite/";
  // One 32x32 half-transparent image.
  Host::Image image;
  image.width = image.height = 32;
  image.pixels.assign(32 * 32, 0x80FF8000u);
  // actor.json is first written empty; it is replaced with the full description at the end of this
  // function.
  benchroot::WriteDeviceFile(folder + "actor.json", "");
  Host::WritePng(image, pxos::HostPath(folder + "b.png"));
  std::string json = R"({"Position":[0,0],"Animation":[)";
  // Twelve frames of 33 ms, each with four children. Child b of frame f sits at x = 40*b + f, y =
  // 120, so frame 5's third child is at (85, 120).
  for (int f = 0; f < 12; ++f) {
    json += std::string(f ? "," : "") + R"({"Duration":33,"Children":[)";
    for (int b = 0; b < 4; ++b) {
      json += std::string(b ? "," : "") + R"({"ElementType":1,"ID":)" + std::to_string(b) +
              R"(,"URL":"b.png","Position":[)" + std::to_string(40 * b + f) + ",120]}";
    }
    json += "]}";
  }
  json += "]}";
  benchroot::WriteDeviceFile(kActorFile, json);
}

void ActorFrame(benchmark::State& state) {
  WriteActorFile();
  std::unique_ptr<CBlitActor> actor(new CBlitActor);
  actor->loadJson(kActorFile);
  CBlitBuffer target;
  target.createNew(320, 240);
  for (auto _ : state) {
    // Each iteration advances the animation by 33 ms, one frame's duration, then draws into the
    // 320 by 240 target.
    actor->update(33);
    actor->draw(target);
    benchmark::DoNotOptimize(target.pixels);
    // Once the actor has stopped playing, a fresh one is loaded with the timer paused, so
    // reloading stays out of the measurement.
    if ((actor->flags() & CBlitActor::kPlaying) == 0) {
      state.PauseTiming();  // played out: a fresh actor
      actor.reset(new CBlitActor);
      actor->loadJson(kActorFile);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(ActorFrame);
}  // namespace

int main(int argc, char** argv) {
  // Created before the benchmarks start and destroyed only when main returns, so every device file
  // the benchmarks write is written while it exists.
  benchroot::DeviceRoot root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
