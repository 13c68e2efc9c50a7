// A frame of a UI screen of 20 buttons and 20 labels (OnScreenUpdate and the draw) beside the
// same elements driven by the 2D library directly (20 actors advanced 16 ms, 20 captions,
// 20 texts), on Mesa. GL calls per frame are counted by the test support's interposing counter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDeviceRoot.h"
#include "CActor2D.h"
#include "CBaseScreen.h"
#include "CDrawManager.h"
#include "CGraphics2D.h"
#include "CText.h"
#include "FrameReadBack.h"
#include "GLCallCounter.h"
#include "SystemData.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kCount = 20;
const char kDir[] = "/PX/Bulk/UIBench/";

int X(int i) { return (i % 5) * 64; }
int Y(int i) { return (i / 5) * 60; }

void WriteFixtures() {
  gltest::Image image;
  image.width = 60;
  image.height = 30;
  image.rgba.assign(60 * 30 * 4, 200);
  gltest::WritePNG(image, pxos::HostPath(std::string(kDir) + "up.png"));
  gltest::WritePNG(image, pxos::HostPath(std::string(kDir) + "over.png"));
  const std::string cel = R"(, "Operations": [], "Children": [{"ElementType": 0, "ID": 1, "URL": ")";
  benchroot::WriteDeviceFile(std::string(kDir) + "button.json",
                             R"({"Animation": [{"ID": 1, "Label": "up", "Duration": 100)" + cel +
                                 R"(up.png"}]}, {"ID": 2, "Label": "over", "Duration": 100)" + cel +
                                 R"(over.png"}]}]})");
  std::string components;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    components += (i ? ", " : "") + std::string(R"({"Type": "StdButton", "UniqueName": "B)") + n +
                  R"(", "BtnJsonURL": "button.json", "BtnText": "Go )" + n + R"(", "Pos": [)" + std::to_string(X(i)) +
                  ", " + std::to_string(Y(i)) + R"(, 0]}, {"Type": "StdLabel", "UniqueName": "L)" + n +
                  R"(", "Text": "Label )" + n + R"(", "FontURL": "PXCurry.ttf", "FontSize": 12, "Pos": [)" +
                  std::to_string(X(i)) + ", " + std::to_string(Y(i) + 40) + ", 0]}";
  }
  benchroot::WriteDeviceFile(std::string(kDir) + "screen.json", R"({"Components": [)" + components + "]}");
}

void InitContext() {
  CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(kWidth), tFixed::FromInt(kHeight)}, tColor{0, 0, 0, 255}, kWidth,
                                kHeight);
}

void Frame() {
  CGraphics2D::Instance()->clearBuffer();
  CDrawManager::Instance()->drawAll();
  CGraphics2D::Instance()->swapBuffer();
}

void Report(benchmark::State& state) {
  long draws = 0, uploads = 0, calls = 0;
  const std::vector<gltest::GLCalls> frames = gltest::Frames();
  for (const gltest::GLCalls& c : frames) {
    draws += c.draws();
    uploads += c.bufferUploads() + c.textureUploads();
  }
  calls = draws + uploads;
  const double count = frames.empty() ? 1 : static_cast<double>(frames.size());
  state.counters["draws/frame"] = draws / count;
  state.counters["uploads/frame"] = uploads / count;
  state.counters["counted GL calls/frame"] = calls / count;
}

void BM_ScreenFrame(benchmark::State& state) {
  InitContext();
  CBaseScreen screen(std::string(kDir) + "screen.json", kDir);
  screen.OnScreenUpdate();
  Frame();
  gltest::ClearFrames();
  for (auto _ : state) {
    screen.OnScreenUpdate();
    Frame();
  }
  Report(state);
}

void BM_Bare2DFrame(benchmark::State& state) {
  InitContext();
  std::vector<boost::shared_ptr<CActor2D>> actors;
  std::vector<boost::shared_ptr<CText>> texts;
  Glib::ustring bold = CSystemData::Instance()->FindFont("KobiPropBold.ttf");
  Glib::ustring plain = CSystemData::Instance()->FindFont("PXCurry.ttf");
  for (int i = 0; i < kCount; ++i) {
    boost::shared_ptr<CActor2D> actor(new CActor2D);
    actor->loadJson(std::string(kDir) + "button.json", nullptr, nullptr);
    actor->moveTo(tVect3{tFixed::FromInt(X(i)), tFixed::FromInt(Y(i)), tFixed()});
    actor->gotoAndPlay("up");
    CDrawManager::Instance()->add(actor);
    actors.push_back(actor);
    boost::shared_ptr<CText> caption(new CText);
    caption->setFont(bold);
    caption->setSize(16);
    caption->moveTo(tVect3{tFixed::FromInt(X(i)), tFixed::FromInt(Y(i) + 8), tFixed::FromRaw(26214)});
    caption->forceRectSize(60, 30);
    caption->mJustification = 1;
    CDrawManager::Instance()->add(caption);
    caption->setText("Go " + std::to_string(i));
    texts.push_back(caption);
    boost::shared_ptr<CText> label(new CText);
    label->setFont(plain);
    label->setSize(12);
    label->moveTo(tVect3{tFixed::FromInt(X(i)), tFixed::FromInt(Y(i) + 40), tFixed()});
    CDrawManager::Instance()->add(label);
    label->setText("Label " + std::to_string(i));
    texts.push_back(label);
  }
  Frame();
  gltest::ClearFrames();
  for (auto _ : state) {
    for (const auto& actor : actors) actor->update(16);
    Frame();
  }
  Report(state);
  for (const auto& a : actors) CDrawManager::Instance()->remove(a);
  for (const auto& t : texts) CDrawManager::Instance()->remove(t);
}

}  // namespace

BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare2DFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  WriteFixtures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
