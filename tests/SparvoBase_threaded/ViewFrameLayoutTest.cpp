// What a view-frame layout costs: a layout as large as a title ships (a full-screen frame, a
// set of buttons with three states each) shows as it always did, and a few bytes of layout
// that name one large picture for many buttons cost a bounded number of bytes, counted in what
// the loading thread asks of the heap.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "CountingMalloc.h"
#include "ViewFrameTestSupport.h"

using namespace Plovix::Tessel;
using namespace vftest;

namespace {
// Pixels of every kind a title's art has: transparent, half-transparent and opaque, in colours
// that differ from pixel to pixel; inside the art's box (the whole picture by default), and
// transparent around it.
struct Box {
  int x, y, width, height;
};
void NoisePicture(const std::string& path, int width, int height, uint32_t seed, Box art = {0, 0, 1 << 30, 1 << 30}) {
  Host::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, 0);
  uint32_t state = seed;
  for (int y = art.y; y < height && y < art.y + art.height; ++y) {
    for (int x = art.x; x < width && x < art.x + art.width; ++x) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const uint32_t alpha[4] = {0, 0x60, 0xC0, 0xFF};
      image.pixels[static_cast<size_t>(y) * width + x] = alpha[state >> 30] << 24 | (state & 0xFFFFFF);
    }
  }
  pxtest::MakeDirs(path.substr(0, path.rfind('/')));
  ASSERT_TRUE(Host::WritePng(image, pxtest::Host(path)));
}

uint64_t OverlayHash() {
  const Host::Image image = Host::SurfaceImage(CAppManager::Instance()->GetOverlayHandle());
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t pixel : image.pixels) hash = (hash ^ pixel) * 1099511628211ull;
  return hash;
}

struct Entered {
  boost::shared_ptr<RecordingTitle> title{new RecordingTitle};
  boost::shared_ptr<CGameViewFrame> frame;
  size_t askedBytes = 0;
  explicit Entered(const std::string& description) {
    InstallTablet();
    pxtest::WriteFile(TitleFolder() + "ViewFrame.json", description);
    frame.reset(new CGameViewFrame(title, TitleFolder() + "ViewFrame.json"));
    const size_t before = alloctest::ThreadMallocBytes();
    frame->Enter();
    askedBytes = alloctest::ThreadMallocBytes() - before;
  }
  void Touch(unsigned short state, short x, short y) {
    Host::InjectTouch(state, x, y);
    Host::WaitEventsIdle();
  }
};

// A button of a set: its three pictures (no highlight when empty), position and hidden flag.
std::string Button(const std::string& name, const std::string& up, const std::string& down,
                   const std::string& highlight, int x, int y, bool hidden = false) {
  std::string entry = "\"" + name + "\":{\"pngRelease\":\"" + up + "\",\"pngPress\":\"" + down + "\",";
  if (!highlight.empty()) entry += "\"pngHighlight\":\"" + highlight + "\",";
  return entry + "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"hidden\":" + (hidden ? "1" : "0") +
         "}";
}

// A description whose default layout shows the frame picture around a 320 x 240 viewport, with
// the buttons (comma-separated entries) as its default set.
std::string Description(const std::string& frame, const std::string& buttons) {
  return "{\"ViewFrameConfigs\":{\"Default\":{\"png\":\"" + frame +
         "\",\"x\":80,\"y\":16,\"w\":320,\"h\":240}},\"ButtonConfigs\":{\"Default\":{" + buttons + "}}}";
}

// The view frame's reports of a refused button set since the debug lines were last cleared.
int Refusals() {
  int refusals = 0;
  for (const Host::DebugLine& line : Host::CapturedDebug())
    refusals += line.module == 0x280 && line.level == kDbgLvlImportant &&
                line.text.find("button set refused") != std::string::npos;
  return refusals;
}

// Combo names, one mask each: "Combo_AButton", "Combo_BButton", "Combo_A_BButton", ...
std::string ComboName(int n) {
  static const char* const kWords[] = {"A", "B", "LeftShoulder", "RightShoulder", "Home", "Hint", "Pause"};
  std::string name = "Combo";
  for (int bit = 0; bit < 7; ++bit)
    if ((n >> bit) & 1) name += std::string("_") + kWords[bit];
  return name + "Button";
}
}  // namespace

// A full-screen frame of noise and the seven keys, 64 x 64 in three states each, one hidden,
// one reaching past the screen's right edge: every picture shows, pre-mixed, exactly as it
// did, entered, pressed, blinking and shown.
TEST(ViewFrameLayout, ALayoutAsLargeAsATitleShipsShowsAsBefore) {
  const std::string folder = TitleFolder();
  NoisePicture(folder + "noise_frame.png", 480, 272, 1);
  std::string buttons;
  const struct {
    const char* name;
    int x, y;
    bool hidden;
  } keys[] = {{"AButton", 410, 60, false},         {"BButton", 410, 140, false},
              {"LeftShoulderButton", 0, 0, false}, {"RightShoulderButton", 440, 0, false},
              {"HomeButton", 0, 200, false},       {"HintButton", 0, 100, true},
              {"PauseButton", 8, 60, false}};
  uint32_t seed = 100;
  for (const auto& key : keys) {
    const std::string stem = std::string(key.name);
    for (const char* state : {"_up.png", "_down.png", "_hl.png"}) NoisePicture(folder + stem + state, 64, 64, ++seed);
    if (!buttons.empty()) buttons += ",";
    buttons += Button(stem, stem + "_up.png", stem + "_down.png", stem + "_hl.png", key.x, key.y, key.hidden);
  }
  Entered f(Description("noise_frame.png", buttons));
  std::vector<uint64_t> hashes{OverlayHash()};
  f.Touch(1, 440, 90);  // A pressed
  hashes.push_back(OverlayHash());
  f.Touch(0, 440, 90);
  EXPECT_EQ(1, f.frame->BlinkVirtualButton("RightShoulderButton", 1, 100));
  hashes.push_back(OverlayHash());
  EXPECT_EQ(1, f.frame->ShowVirtualButton("HintButton", 1));
  hashes.push_back(OverlayHash());
  EXPECT_EQ(1, f.frame->ShowVirtualButton("BButton", 0));
  hashes.push_back(OverlayHash());
  const std::vector<uint64_t> shown = {12208291812329624745u, 4205130517247508971u, 18224990551675436856u,
                                       2328143536475315343u, 2152627460424573218u};
  EXPECT_EQ(shown, hashes);
  f.frame->Exit();
}

// Art larger than the overlay (a 512 x 512 frame, a button 600 pixels wide) shows its part on
// the overlay as it did, entered and pressed.
TEST(ViewFrameLayout, PicturesLargerThanTheOverlayShowAsBefore) {
  const std::string folder = TitleFolder();
  NoisePicture(folder + "square_frame.png", 512, 512, 3);
  NoisePicture(folder + "wide_up.png", 600, 40, 4);
  NoisePicture(folder + "wide_down.png", 600, 40, 5);
  Entered f(Description("square_frame.png", Button("AButton", "wide_up.png", "wide_down.png", "", 20, 0)));
  std::vector<uint64_t> hashes{OverlayHash()};
  f.Touch(1, 470, 10);
  hashes.push_back(OverlayHash());
  f.Touch(0, 470, 10);
  ASSERT_EQ(2u, f.title->Buttons().size());
  EXPECT_EQ(0x10u, f.title->Buttons()[0].buttonTransition);
  EXPECT_EQ((std::vector<uint64_t>{10579029840629875198u, 13763872258081672390u}), hashes);
  f.frame->Exit();
}

// The most a set sensibly holds: eight buttons whose three states each cover the whole
// overlay (12.5 MB of states); every one of them is there.
TEST(ViewFrameLayout, EightFullScreenButtonsAllLoad) {
  const std::string folder = TitleFolder();
  NoisePicture(folder + "full_up.png", 480, 272, 11);
  NoisePicture(folder + "full_down.png", 480, 272, 12);
  NoisePicture(folder + "full_hl.png", 480, 272, 13);
  const char* const names[] = {"AButton",    "BButton",    "LeftShoulderButton", "RightShoulderButton",
                               "HomeButton", "HintButton", "PauseButton",        "Combo_A_BButton"};
  std::string buttons;
  for (const char* name : names) {
    if (!buttons.empty()) buttons += ",";
    buttons += Button(name, "full_up.png", "full_down.png", "full_hl.png", 0, 0);
  }
  Entered f(Description("frame.png", buttons));
  for (const char* name : names) EXPECT_EQ(1, f.frame->BlinkVirtualButton(name, 0, 100)) << name;
  f.frame->Exit();
}

// Twelve buttons whose three states are each a full-screen picture, transparent but for the
// button's 64 x 48 art (art exported at the screen's size), six beside each side of the
// viewport: every button is kept, the last ones in key order too, and the overlay shows,
// entered, pressed, released, blinking, hidden and shown again, what it always showed. The
// entered overlay goes to PX_SCREEN_OUTPUT for a person to look at.
TEST(ViewFrameLayout, TwelveFullScreenButtonsAreAllKeptAndShowAsBefore) {
  const std::string folder = TitleFolder();
  NoisePicture(folder + "noise_frame.png", 480, 272, 1);
  const char* const names[] = {"AButton",
                               "BButton",
                               "Combo_A_BButton",
                               "Combo_A_HintButton",
                               "Combo_B_HomeButton",
                               "Combo_Home_HintButton",
                               "Combo_LeftShoulder_RightShoulderButton",
                               "HintButton",
                               "HomeButton",
                               "LeftShoulderButton",
                               "PauseButton",
                               "RightShoulderButton"};
  std::string buttons;
  uint32_t seed = 200;
  for (int n = 0; n < 12; ++n) {
    const std::string stem = names[n];
    const Box art{n < 6 ? 8 : 408, 4 + n % 6 * 44, 64, 48};
    for (const char* state : {"_up.png", "_down.png", "_hl.png"})
      NoisePicture(folder + stem + state, 480, 272, ++seed, art);
    if (!buttons.empty()) buttons += ",";
    buttons += Button(stem, stem + "_up.png", stem + "_down.png", stem + "_hl.png", 0, 0);
  }
  Entered f(Description("noise_frame.png", buttons));
  std::vector<uint64_t> hashes{OverlayHash()};
  mkdir(PX_SCREEN_OUTPUT, 0755);
  Host::WritePng(Host::SurfaceImage(CAppManager::Instance()->GetOverlayHandle()),
                 std::string(PX_SCREEN_OUTPUT) + "/ViewFrameTwelveButtons.png");
  f.Touch(1, 40, 262);  // outside the viewport: every button's touch area is the whole screen
  hashes.push_back(OverlayHash());
  f.Touch(0, 40, 262);
  hashes.push_back(OverlayHash());
  EXPECT_EQ(1, f.frame->BlinkVirtualButton("RightShoulderButton", 1, 100));
  hashes.push_back(OverlayHash());
  EXPECT_EQ(1, f.frame->ShowVirtualButton("PauseButton", 0));
  hashes.push_back(OverlayHash());
  EXPECT_EQ(1, f.frame->ShowVirtualButton("PauseButton", 1));
  hashes.push_back(OverlayHash());
  const std::vector<uint64_t> shown = {4813705885253672764u, 14561008364225831039u, 8770305756565322297u,
                                       7221710007797883611u, 1202331692002812673u,  8770305756565322297u};
  EXPECT_EQ(shown, hashes);
  for (const char* name : names) EXPECT_EQ(1, f.frame->BlinkVirtualButton(name, 0, 100)) << name;
  f.frame->Exit();
}

// A layout of a few kilobytes naming one highly compressed large picture for every state of
// many buttons: each picture is decoded once, what the buttons keep is bounded, and every
// button is there.
TEST(ViewFrameLayout, ManyButtonsOnOneLargePictureCostBoundedBytes) {
  const struct {
    int buttons, side;
    size_t mostBytes;
  } cases[] = {{32, 2048, size_t{48} << 20}, {4, 4000, size_t{96} << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    pxtest::MakeDirs(TitleFolder());
    Host::Image big;
    big.width = big.height = c.side;
    big.pixels.assign(static_cast<size_t>(c.side) * c.side, 0x80FF0000);
    ASSERT_TRUE(Host::WritePng(big, pxtest::Host(TitleFolder() + "big.png")));
    std::string buttons;
    for (int i = 1; i <= c.buttons; ++i) {
      if (!buttons.empty()) buttons += ",";
      buttons += Button(ComboName(i), "big.png", "big.png", "big.png", i % 8 * 60, i / 8 * 60);
    }
    Entered f(Description("frame.png", buttons));
    EXPECT_LT(f.askedBytes, c.mostBytes);
    for (int i = 1; i <= c.buttons; ++i) EXPECT_EQ(1, f.frame->BlinkVirtualButton(ComboName(i), 0, 100)) << i;
    f.frame->Exit();
  }
}

// A set past what the frame may keep (64 buttons, each three opaque full-screen states) or
// decode (five pictures of 16 MiB) is refused whole, with a message: none of its buttons is
// there or drawn. The first is refused before any state is made.
TEST(ViewFrameLayout, ASetPastTheBoundsIsRefusedWhole) {
  const struct {
    int buttons, side;
    bool onePicture;
    size_t mostBytes;
  } cases[] = {{64, 0, true, size_t{4} << 20}, {5, 2048, false, size_t{96} << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buttons);
    Picture(TitleFolder() + "opaque.png", 480, 272, kUp);
    std::string buttons;
    for (int i = 1; i <= c.buttons; ++i) {
      const std::string own = "big" + std::to_string(i) + ".png";
      if (!c.onePicture) Picture(TitleFolder() + own, c.side, c.side, kDown);
      const std::string picture = c.onePicture ? "opaque.png" : own;
      if (!buttons.empty()) buttons += ",";
      buttons += Button(ComboName(i), picture, picture, picture, 0, 0);
    }
    Host::ClearCapturedDebug();
    Entered f(Description("frame.png", buttons));
    EXPECT_LT(f.askedBytes, c.mostBytes);
    for (int i = 1; i <= c.buttons; ++i) EXPECT_EQ(0, f.frame->BlinkVirtualButton(ComboName(i), 0, 100)) << i;
    EXPECT_EQ(kFrame, OverlayPixel(40, 100));
    EXPECT_EQ(1, Refusals());
    f.frame->Exit();
  }
}

// Hidden buttons stay from one set to the next and count against what the frame keeps: 24
// hidden buttons of three opaque full-screen states (36 MiB) leave no room for 24 more
// visible ones, while loading their own set again replaces them and is not refused.
TEST(ViewFrameLayout, HiddenButtonsThatStayCountAcrossSets) {
  Picture(TitleFolder() + "opaque.png", 480, 272, kUp);
  std::string hidden, visible;
  for (int i = 1; i <= 24; ++i) {
    hidden += (hidden.empty() ? "" : ",") + Button(ComboName(i), "opaque.png", "opaque.png", "opaque.png", 0, 0, true);
    visible += (visible.empty() ? "" : ",") + Button(ComboName(24 + i), "opaque.png", "opaque.png", "opaque.png", 0, 0);
  }
  Entered f(
      "{\"ViewFrameConfigs\":{\"Default\":{\"png\":\"frame.png\",\"x\":80,\"y\":16,\"w\":320,\"h\":240}},"
      "\"ButtonConfigs\":{\"Default\":{" +
      hidden + "},\"Visible\":{" + visible + "}}}");
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, f.frame->ChangeViewFrame("Default", "Visible"));
  EXPECT_EQ(0, f.frame->BlinkVirtualButton(ComboName(25), 0, 100));
  EXPECT_EQ(1, Refusals());
  EXPECT_EQ(1, f.frame->ChangeViewFrame("Default", "Default"));
  EXPECT_EQ(1, Refusals());
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(1, f.frame->ShowVirtualButton(ComboName(i), 1)) << i;
  f.frame->Exit();
}
