// A frame of a UI screen of 20 buttons and 20 labels (OnScreenUpdate and the draw) beside the
// same elements driven by the 2D library directly (20 actors advanced 16 ms, 20 captions,
// 20 texts); a 100-item scrolling list gliding through 5 slots beside 5 actors and captions
// moved and re-captioned the same way; and a scroll wheel's layout frame. On Mesa; GL calls
// per frame are counted by the test support's interposing counter, allocations by this
// program's operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <string>
#include <vector>

#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CText.h>
#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CBaseScreen.h>
#include <SparvoUI/CScrollWheel.h>
#include <SparvoUI/CScrollingList.h>
#include <SparvoUI/CStdButton.h>
#include "BenchDeviceRoot.h"
#include "FrameReadBack.h"
#include "GLCallCounter.h"

namespace {
// Counts every call to the replaced global operator new. The scrolling benchmarks read it before
// and after their timed loops to report allocations per frame. It is atomic so that increments
// from any thread are not lost.
std::atomic<long> gAllocations{0};
}  // namespace

// Replaces global new for the whole program, so library allocations through it are counted too. A
// zero-byte request is passed to malloc as 1, which still yields a distinct pointer, and a failed
// malloc throws bad_alloc.
void* operator new(size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Pairs with the malloc-based new above. The sized form ignores the size and frees the same way.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// The render target size. The grid fits inside it: columns reach x 256 plus a 60-px button, and
// the lowest label sits at y 180 + 40 = 220.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kCount = 20;
const char kDir[] = "/PX/Bulk/UIBench/";

// Places item i on a grid of 5 columns 64 px apart and rows 60 px apart. For example, i = 7 gives
// (128, 60), and its label goes at y 100.
int X(int i) { return (i % 5) * 64; }
int Y(int i) { return (i / 5) * 60; }

// Writes everything the screen benchmarks load from kDir. It must run after the device root exists
// and before any benchmark constructs actors or screens.
void WriteFixtures() {
  gltest::Image image;
  image.width = 60;
  image.height = 30;
  // Every byte is 200, so both button states are the same grey at alpha 200.
  image.rgba.assign(60 * 30 * 4, 200);
  gltest::WritePNG(image, pxos::HostPath(std::string(kDir) + "up.png"));
  gltest::WritePNG(image, pxos::HostPath(std::string(kDir) + "over.png"));
  // This tail is shared by both animation entries. Appending the file name closes each entry's
  // single child, pointing it at up.png or over.png.
  const std::string cel = R"(, "Operations": [], "Children": [{"ElementType": 0, "ID": 1, "URL": ")";
  benchroot::WriteDeviceFile(std::string(kDir) + "button.json",
                             R"({"Animation": [{"ID": 1, "Label": "up", "Duration": 60000)" + cel +
                                 R"(up.png"}]}, {"ID": 2, "Label": "over", "Duration": 60000)" + cel +
                                 R"(over.png"}]}]})");
  std::string components;
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    // The separator is left out before the first component so the array stays valid JSON.
    components += (i ? ", " : "") + std::string(R"({"Type": "StdButton", "UniqueName": "B)") + n +
                  R"(", "BtnJsonURL": "button.json", "BtnText": "Go )" + n + R"(", "Pos": [)" + std::to_string(X(i)) +
                  ", " + std::to_string(Y(i)) + R"(, 0]}, {"Type": "StdLabel", "UniqueName": "L)" + n +
                  R"(", "Text": "Label )" + n + R"(", "FontURL": "PXCurry.ttf", "FontSize": 12, "Pos": [)" +
                  std::to_string(X(i)) + ", " + std::to_string(Y(i) + 40) + ", 0]}";
  }
  benchroot::WriteDeviceFile(std::string(kDir) + "screen.json", R"({"Components": [)" + components + "]}");
}

// Each benchmark re-initialises the graphics singleton at 320x240 with an opaque black clear
// colour before building its scene.
void InitContext() {
  CGraphics2D::Instance()->init(tVect2{tFixed::FromInt(kWidth), tFixed::FromInt(kHeight)}, tColor{0, 0, 0, 255}, kWidth,
                                kHeight);
}

// One frame runs clear, then draw everything registered with the draw manager, then swap. Any
// object a benchmark adds to the draw manager is drawn here.
void Frame() {
  CGraphics2D::Instance()->clearBuffer();
  CDrawManager::Instance()->drawAll();
  CGraphics2D::Instance()->swapBuffer();
}

// Averages the counted draw, buffer-upload and texture-upload calls over the recorded frames. With
// no frames recorded it divides by 1, so the counters come out zero rather than NaN. The "counted
// GL calls" figure is only draws plus uploads.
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
  // One update and frame before ClearFrames keep first-frame loading and uploads out of the
  // per-frame averages.
  screen.OnScreenUpdate();
  Frame();
  gltest::ClearFrames();
  for (auto _ : state) {
    screen.OnScreenUpdate();
    Frame();
  }
  Report(state);
}

// Builds the same grid by hand. Each cell gets an actor playing "up", a bold 16-point caption
// forced into the button's 60x30 rectangle 8 px lower, and a 12-point label 40 px lower.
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
    // Every actor is advanced 16 ms per frame.
    for (const auto& actor : actors) actor->update(16);
    Frame();
  }
  Report(state);
  // Unregisters from the draw manager singleton, so later benchmarks do not draw these objects.
  for (const auto& a : actors) CDrawManager::Instance()->remove(a);
  for (const auto& t : texts) CDrawManager::Instance()->remove(t);
}

constexpr int kItems = 100;
constexpr int kSlots = 5;
constexpr int kPitch = 40;

// Builds a list with five visible slots at x 20 and y 200, 160, 120, 80 and 40, with every item
// using button.json.
std::string ListJson() {
  std::string slots;
  for (int i = 0; i < kSlots; ++i) slots += (i ? ", [20, " : "[20, ") + std::to_string(200 - i * kPitch) + ", 0]";
  return std::string(R"({"Type": "StdScrollingList", "TextureFile": "panel_full.png", "VisibleItems": [)") + slots +
         R"(], "BasicButton": {"RsrcPath": ")" + kDir +
         R"(", "BtnJsonURL": "button.json", "FontURL": "PXCurry.ttf", "FontSize": 12}})";
}

// Keeps the list gliding: a new target whenever it rests, back to the top at the end.
void KeepScrolling(BaseUI::CScrollingList& list) {
  // A non-negative mTarget is taken as a glide still under way, so nothing new is started.
  if (list.mTarget >= 0) return;
  if (list.HighlightedItem() + 1 < kItems) {
    list.HighlightNext();
  } else {
    // After item 99 the highlight wraps to item 0, which is scrolled fully into view so the glide
    // can start over.
    list.HighlightItem(0);
    list.MakeItemFullyVisible(0);
  }
}

void BM_ScrollingListFrame(benchmark::State& state) {
  InitContext();
  OZM::Value json;
  OZM::Reader().parse(ListJson(), json);
  BaseUI::CScrollingList list(json, nullptr);
  for (int i = 0; i < kItems; ++i) list.AddItem("", "Item " + std::to_string(i));
  // Laid out: a first pass through the items leaves every caption rendered once.
  for (int i = 0; i < 2 * kItems * 6; ++i) {
    KeepScrolling(list);
    list.Draw();
  }
  Frame();
  gltest::ClearFrames();
  // The baseline is taken after warm-up, so allocs/frame is (count after − count before) divided
  // by the iteration count.
  const long before = gAllocations;
  for (auto _ : state) {
    KeepScrolling(list);
    list.Draw();
    Frame();
  }
  state.counters["allocs/frame"] = static_cast<double>(gAllocations - before) / state.iterations();
  Report(state);
}

// The same glide by hand: 5 actors and captions moved by the step, the top one sent to the
// bottom and re-captioned once per pitch.
void BM_Bare2DScrollFrame(benchmark::State& state) {
  InitContext();
  Glib::ustring font = CSystemData::Instance()->FindFont("PXCurry.ttf");
  std::vector<boost::shared_ptr<CActor2D>> actors;
  std::vector<boost::shared_ptr<CText>> captions;
  for (int i = 0; i < kSlots; ++i) {
    boost::shared_ptr<CActor2D> actor(new CActor2D);
    actor->loadJson(std::string(kDir) + "button.json", nullptr, nullptr);
    actor->moveTo(tVect3{tFixed::FromInt(20), tFixed::FromInt(200 - i * kPitch), tFixed()});
    actor->gotoAndPlay("up");
    CDrawManager::Instance()->add(actor);
    actors.push_back(actor);
    boost::shared_ptr<CText> caption(new CText);
    caption->setFont(font);
    caption->setSize(12);
    caption->moveTo(tVect3{tFixed::FromInt(20), tFixed::FromInt(208 - i * kPitch), tFixed::FromRaw(26214)});
    CDrawManager::Instance()->add(caption);
    caption->setText("Item " + std::to_string(i));
    captions.push_back(caption);
  }
  Frame();
  gltest::ClearFrames();
  const long before = gAllocations;
  // top is the actor currently highest on screen, and next is the item number its caption takes
  // when it wraps.
  int frame = 0, top = 0, next = kSlots;
  // The step is 40 / 5 = 8 px, so five frames carry every row exactly one slot.
  const tVect3 step{tFixed(), tFixed::FromInt(kPitch / 5), tFixed()};
  for (auto _ : state) {
    for (int i = 0; i < kSlots; ++i) {
      actors[i]->moveBy(step);
      captions[i]->moveBy(step);
      actors[i]->update(16);
    }
    // Every fifth frame the top row has moved a full pitch. It is sent down 5 × 40 = 200 px and
    // re-captioned. For example, actor 0 goes from y 240 to 40, below actor 4 at 80, and shows
    // "Item 5".
    if (++frame % 5 == 0) {
      const tVect3 down{tFixed(), tFixed::FromInt(-kSlots * kPitch), tFixed()};
      actors[top]->moveBy(down);
      captions[top]->moveBy(down);
      captions[top]->setText("Item " + std::to_string(next++ % kItems));
      // The top index wraps through 0 to 4 as the rows rotate.
      top = (top + 1) % kSlots;
    }
    Frame();
  }
  state.counters["allocs/frame"] = static_cast<double>(gAllocations - before) / state.iterations();
  Report(state);
  for (const auto& a : actors) CDrawManager::Instance()->remove(a);
  for (const auto& c : captions) CDrawManager::Instance()->remove(c);
}

// A wheel's layout frame: five text positions set and registered, the panels in step.
void BM_WheelLayoutFrame(benchmark::State& state) {
  // The wheel gets ten text items and is reinitialised at item 0. Each timed frame moves it up one
  // step and lays out its text entries.
  InitContext();
  OZM::Value json;
  OZM::Reader().parse(std::string(R"({"ScrollRadius": 80, "UseText": true, "FontURL": "PXCurry.ttf", "FontSize": 12})"),
                      json);
  BaseUI::CScrollWheel wheel(json, nullptr);
  for (int i = 0; i < 10; ++i)
    wheel.AddScrollingItem(new BaseUI::CIWheelData{1, "", "Wheel " + std::to_string(i), "", "", "", ""});
  wheel.ReInit(0);
  Frame();
  gltest::ClearFrames();
  for (auto _ : state) {
    wheel.MoveUp();
    wheel.LayoutTextEntries();
    Frame();
  }
  Report(state);
}

// The same five texts re-set and drawn by the 2D library directly.
void BM_Bare2DWheelTexts(benchmark::State& state) {
  InitContext();
  Glib::ustring font = CSystemData::Instance()->FindFont("PXCurry.ttf");
  std::vector<boost::shared_ptr<CText>> texts;
  for (int k = 0; k < 5; ++k) {
    boost::shared_ptr<CText> t(new CText);
    t->setFont(font);
    t->setSize(12);
    // Places the five texts on a circle of radius 80 around (−15, 110), at angles 6 + 42k in
    // whatever unit the fixed-point sin and cos take.
    t->moveTo(tVect3{tFixed::FromInt(80) * sin(tFixed::FromInt(6 + 42 * k)) - tFixed::FromInt(15),
                     tFixed::FromInt(80) * cos(tFixed::FromInt(6 + 42 * k)) + tFixed::FromInt(110), tFixed()});
    CDrawManager::Instance()->add(t);
    texts.push_back(t);
  }
  Frame();
  gltest::ClearFrames();
  int current = 0;
  for (auto _ : state) {
    ++current;
    // Each frame shifts the window over ten names by one. For example, with current = 1, text 0
    // shows "Wheel 9" and text 4 shows "Wheel 3".
    for (int k = 0; k < 5; ++k) texts[k]->setText("Wheel " + std::to_string((current + k + 8) % 10));
    Frame();
  }
  Report(state);
  for (const auto& t : texts) CDrawManager::Instance()->remove(t);
}

}  // namespace

// Registration order sets the run order: the list and wheel rows come first, then the screen rows.
BENCHMARK(BM_ScrollingListFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare2DScrollFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WheelLayoutFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare2DWheelTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Bare2DFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // The device root must be set up and stay alive for the whole run. If setup fails, the program
  // exits with status 1 before writing any fixtures.
  benchroot::DeviceRoot root;
  if (!root.ok()) return 1;
  // The fixtures are written before the benchmarks are initialised, so every run finds button.json
  // and screen.json already in place.
  WriteFixtures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
