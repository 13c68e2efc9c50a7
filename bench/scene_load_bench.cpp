// Loading the same actor scene from its JSON document and from its dataset, side by side
// (textures stay cached, so the loaders' own work is measured); reports the time per element.
// Then a JSON scene that places that actor many times, as scenes of crowds do.
#include <benchmark/benchmark.h>

#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CSceneLoaderJson.h>
#include "BenchDeviceRoot.h"
#include "FrameReadBack.h"
#include "actor/ActorWriter.h"
#include "pxos/DeviceRoot.h"

namespace {

const int kCels = 40, kBillboards = 12, kPlaces = 200;

dsettest::ActorDesc Content() {
  dsettest::ActorDesc d;
  int id = 0;
  for (int c = 0; c < kCels; ++c) {
    dsettest::ActorDesc::Cel cel{c % 8 == 0 ? "anim" + std::to_string(c) : "", c, 40, {{3, 1}}, {}, {}};
    for (int b = 0; b < kBillboards; ++b) {
      dsettest::ActorDesc::Element e;
      e.pos[0] = b * 4;
      e.pos[1] = c % 10;
      e.pos[2] = b % 3;
      cel.billboards.push_back({id++, b % 2 ? "a.png" : "b.png", e});
    }
    d.cels.push_back(cel);
  }
  return d;
}

struct Scene {
  Scene() {
    // A GL context, so that textures load as they do on the device.
    CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(64), tFixed::FromInt(48)}, tColor{0, 0, 0, 255}, 64, 48);
    const dsettest::ActorDesc d = Content();
    benchroot::WriteDeviceFile("/bench/hero.json", dsettest::ActorJson(d));
    const dsettest::DsetWriter w = dsettest::ActorDset(d);
    benchroot::WriteDeviceFile("/bench/hero.dsetBin", std::string(w.bytes.begin(), w.bytes.end()));
    std::string list;
    for (uint32_t at : w.links) list.append(reinterpret_cast<const char*>(&at), 4);
    benchroot::WriteDeviceFile("/bench/hero.relinkBin", list);
    gltest::Image picture;
    picture.width = picture.height = 8;
    picture.rgba.assign(8 * 8 * 4, 200);
    for (const char* name : {"/bench/a.png", "/bench/b.png"}) gltest::WritePNG(picture, pxos::HostPath(name));
    // The actor file's object as the first element of a scene, then placed again and again.
    std::string actor = dsettest::ActorJson(d);
    actor.insert(actor.find('{') + 1, "\"ElementType\": 3, \"ID\": 0, ");
    std::string crowd = "[" + actor;
    for (int p = 1; p < kPlaces; ++p)
      crowd += ", {\"ElementType\": 3, \"ID\": 0, \"Position\": [" + std::to_string(p) + ".0, 2.0]}";
    benchroot::WriteDeviceFile("/bench/crowd.json", crowd + "]");
    keeper.loadJson("/bench/hero.json", nullptr, nullptr);  // holds the textures in the cache
  }
  benchroot::DeviceRoot root;
  CActor2D keeper;
};

Scene& Prepared() {
  static Scene scene;
  return scene;
}

void Report(benchmark::State& state, const CActor2D& keeper) {
  state.counters["chunks"] = static_cast<double>(const_cast<CActor2D&>(keeper).getChunks().size());
  state.counters["per_element"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCels * kBillboards,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoadJsonScene(benchmark::State& state) {
  Prepared();
  for (auto _ : state) {
    CActor2D actor;
    actor.loadJson("/bench/hero.json", nullptr, nullptr);
    benchmark::DoNotOptimize(actor.getChunks().size());
  }
  Report(state, Prepared().keeper);
}

void BM_LoadDatasetScene(benchmark::State& state) {
  Prepared();
  for (auto _ : state) {
    CActor2D actor;
    actor.loadDset("/bench/hero.dsetBin", nullptr, nullptr);
    benchmark::DoNotOptimize(actor.getChunks().size());
  }
  Report(state, Prepared().keeper);
}

void BM_LoadPlacedActorScene(benchmark::State& state) {
  Prepared();
  for (auto _ : state) {
    CSceneLoaderJson loader;
    loader.setDefaultPath("/bench/");
    char path[] = "/bench/crowd.json";
    benchmark::DoNotOptimize(loader.parseJsonFile(path).size());
  }
  state.counters["per_place"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPlaces,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LoadJsonScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadDatasetScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPlacedActorScene)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
