// The view frame with the real event thread: frame art and buttons on the overlay, touches in
// and around the viewport, virtual buttons seen as held, pause-button-only mode, the volume
// bar, blinking and hiding, the image fallbacks, nested titles and the way out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../SparvoBase_manager/DaemonServer.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "ViewFrameTestSupport.h"

using namespace Plovix::Tessel;
using namespace vftest;

namespace {
struct Framed {
  boost::shared_ptr<RecordingTitle> title{new RecordingTitle};
  boost::shared_ptr<CGameViewFrame> frame;
  explicit Framed(const char* description = "viewframe_title.json") {
    InstallTablet(description);
    frame.reset(new CGameViewFrame(title, TitleFolder() + "ViewFrame.json"));
    frame->Enter();
  }
  void Touch(unsigned short state, short x, short y) {
    Host::InjectTouch(state, x, y);
    Host::WaitEventsIdle();
  }
};
const short kAX = 430, kAY = 50;  // inside the A button (420..460, 40..80)
}  // namespace

TEST(ViewFrame, EnterDrawsTheFrameAndItsButtons) {
  Framed f;
  EXPECT_EQ(kFrame, OverlayPixel(200, 100));
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
  EXPECT_EQ(kFrame, OverlayPixel(30, 210));  // B is hidden
  EXPECT_EQ((std::vector<std::string>{"Enter"}), f.title->calls);
  EXPECT_EQ(kDpadPortrait, CButtonMPI().GetDpadOrientation());
  EXPECT_TRUE(CAppManager::Instance()->GetPausable());
  mkdir(PX_SCREEN_OUTPUT, 0755);
  // The overlay as the frame drew it (the display service shows it through the viewport).
  Host::WritePng(Host::SurfaceImage(CAppManager::Instance()->GetOverlayHandle()),
                 std::string(PX_SCREEN_OUTPUT) + "/ViewFrameEntered.png");
}

// A touch in the viewport (edges included) reaches the title in its own coordinates.
TEST(ViewFrame, TouchesAtTheViewportEdges) {
  Framed f;
  struct Case {
    short x, y;
    short titleX, titleY;
  } cases[] = {{80, 16, 0, 0}, {400, 256, 319, 239}, {240, 136, 160, 120}};
  for (const Case& c : cases) {
    f.title->Clear();
    f.Touch(1, c.x, c.y);
    f.Touch(0, c.x, c.y);
    const auto touches = f.title->Touches();
    ASSERT_EQ(2u, touches.size()) << c.x;
    EXPECT_EQ(c.titleX, touches[0].x);
    EXPECT_EQ(c.titleY, touches[0].y);
    EXPECT_EQ(1, touches[0].touchState);
  }
}

// A slide from the viewport onto a button stays with the viewport until it is released.
TEST(ViewFrame, ASlideStaysWithTheViewport) {
  Framed f;
  f.Touch(1, 300, 100);
  f.Touch(1, kAX, kAY);
  f.Touch(0, kAX, kAY);
  const auto touches = f.title->Touches();
  ASSERT_EQ(3u, touches.size());
  EXPECT_EQ(319, touches[1].x);  // clamped to the viewport
  EXPECT_EQ(34, touches[1].y);
  EXPECT_TRUE(f.title->Buttons().empty());
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
}

// Pressing the virtual A button: the title gets a button event for it, and sees it held in the
// device's own button events until the touch leaves the button; the touch itself never
// reaches the title.
TEST(ViewFrame, AVirtualButtonIsSeenHeld) {
  Framed f;
  f.Touch(1, kAX, kAY);
  EXPECT_EQ(kDown, OverlayPixel(kAX, kAY));
  Host::InjectButton(0x1, 0x1);
  Host::WaitEventsIdle();
  f.Touch(1, kAX + 100, kAY);  // left the button: released
  Host::InjectButton(0x0, 0x1);
  Host::WaitEventsIdle();
  f.Touch(0, kAX + 100, kAY);
  const auto buttons = f.title->Buttons();
  ASSERT_EQ(4u, buttons.size());
  EXPECT_EQ(0x10u, buttons[0].buttonState);
  EXPECT_EQ(0x10u, buttons[0].buttonTransition);
  EXPECT_EQ(0x11u, buttons[1].buttonState);  // the pad key with A held
  EXPECT_EQ(0x1u, buttons[2].buttonState);   // A released, the pad key still down
  EXPECT_EQ(0x10u, buttons[2].buttonTransition);
  EXPECT_EQ(0x0u, buttons[3].buttonState);
  EXPECT_TRUE(f.title->Touches().empty());
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
}

// Leaving: held virtual buttons are released for the title, the d-pad orientation comes back
// and the overlay is clear again.
TEST(ViewFrame, ExitReleasesHeldButtonsAndRestoresTheOrientation) {
  CButtonMPI().SetDpadOrientation(kDpadLandscape);
  Framed f;
  f.Touch(1, kAX, kAY);
  f.title->Clear();
  f.frame->Exit();
  Host::WaitEventsIdle();
  const auto buttons = f.title->Buttons();
  ASSERT_EQ(1u, buttons.size());
  EXPECT_EQ(0x0u, buttons[0].buttonState);
  EXPECT_EQ(0x10u, buttons[0].buttonTransition);
  EXPECT_EQ(kDpadLandscape, CButtonMPI().GetDpadOrientation());
  EXPECT_EQ(0u, OverlayPixel(kAX, kAY));
  EXPECT_FALSE(CAppManager::Instance()->GetPausable());
  EXPECT_EQ("Exit", f.title->calls.back());
  // Gone from the event service: later touches are the title's own.
  f.title->Clear();
  f.Touch(1, kAX, kAY);
  EXPECT_EQ(1u, f.title->Touches().size());
}

// After a virtual Pause press the suspended frame listens only to its Pause button.
TEST(ViewFrame, PauseButtonOnlyMode) {
  Framed f;
  f.Touch(1, 20, 20);  // Pause
  f.Touch(0, 20, 20);
  f.frame->Suspend();
  f.title->Clear();
  f.Touch(1, kAX, kAY);
  f.Touch(0, kAX, kAY);
  EXPECT_TRUE(f.title->Buttons().empty());
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
  f.Touch(1, 20, 20);
  const auto buttons = f.title->Buttons();
  ASSERT_EQ(1u, buttons.size());
  EXPECT_EQ(0x400u, buttons[0].buttonTransition);
  f.Touch(0, 20, 20);
  f.frame->Resume();
  f.title->Clear();
  f.Touch(1, kAX, kAY);  // all buttons live again
  ASSERT_EQ(1u, f.title->Buttons().size());
  EXPECT_EQ(0x10u, f.title->Buttons()[0].buttonTransition);
}

// The volume bar: L * 16 + 19 columns full, the sound by the level before, gone after a
// second.
TEST(ViewFrame, VolumeBar) {
  mgrtest::DaemonServer daemon;
  daemon.SetVolume(6);
  Framed f;
  Host::FreezeClock(0);
  const std::string audio = CSystemData::Instance()->GetLanguagePackPath(false).raw() + "Audio/";
  const int barX = 480 - 160, barY = 272 - 24 + 10;
  struct Case {
    int level;
    const char* sound;  // null: none
    int split;
  } cases[] = {{7, "h_SX_ArrowRtSfx_6.wav", 131},
               {8, "h_SX_ArrowRtSfx_6.wav", 160},
               {8, "h_SX_NotificationSfx_6.wav", 160},
               {3, "h_SX_ArrowLtSfx_6.wav", 67},
               {0, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    daemon.SetVolume(c.level);
    Host::ResetAudio();
    Host::InjectButton(kButtonVolumeUp, kButtonVolumeUp);
    Host::InjectButton(0, kButtonVolumeUp);
    Host::WaitEventsIdle();
    const auto starts = Host::AudioStarts();
    if (c.sound == nullptr) {
      EXPECT_TRUE(starts.empty());
    } else {
      ASSERT_EQ(1u, starts.size());
      EXPECT_EQ(audio + c.sound, starts[0].path);
    }
    if (c.split > 0) { EXPECT_EQ(kBarFull, OverlayPixel(barX + c.split - 1, barY)); }
    if (c.split < 160) { EXPECT_EQ(kBarEmpty, OverlayPixel(barX + c.split, barY)); }
  }
  Host::AdvanceClock(999 * 1000);
  f.frame->Update();
  EXPECT_EQ(kBarEmpty, OverlayPixel(barX, barY));
  Host::AdvanceClock(2 * 1000);
  f.frame->Update();
  EXPECT_EQ(kFrame, OverlayPixel(barX, barY));
  EXPECT_EQ(kUp, OverlayPixel(450, 260));  // the button in the corner is drawn again
}

// A blinking button that is hidden blinks no more: the blink step never draws it.
TEST(ViewFrame, AHiddenBlinkingButtonIsNeverDrawn) {
  Framed f;
  Host::FreezeClock(0);
  EXPECT_EQ(1, f.frame->BlinkVirtualButton("AButton", 1, 100));
  EXPECT_EQ(kHighlight, OverlayPixel(kAX, kAY));
  Host::AdvanceClock(150 * 1000);
  f.frame->Update();
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
  EXPECT_EQ(1, f.frame->ShowVirtualButton("AButton", 0));
  EXPECT_EQ(kFrame, OverlayPixel(kAX, kAY));
  for (int i = 0; i < 5; ++i) {
    Host::AdvanceClock(100 * 1000);
    f.frame->Update();
    EXPECT_EQ(kFrame, OverlayPixel(kAX, kAY)) << i;
  }
  f.Touch(1, kAX, kAY);  // a hidden button does not react
  f.Touch(0, kAX, kAY);
  EXPECT_TRUE(f.title->Buttons().empty());
  EXPECT_EQ(0, f.frame->BlinkVirtualButton("AButton", 1, 100));  // only visible buttons blink
  EXPECT_EQ(1, f.frame->ShowVirtualButton("AButton", 1));
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
}

// Buttons and names that are not there change nothing.
TEST(ViewFrame, MissingButtonsAndNames) {
  Framed f;
  EXPECT_EQ(0, f.frame->ShowVirtualButton("AButton", 1));  // already visible
  EXPECT_EQ(0, f.frame->ShowVirtualButton("HintButton", 0));
  EXPECT_EQ(0, f.frame->ChangeViewFrame("Nowhere", "Default"));
  EXPECT_EQ(0, f.frame->ChangeViewFrame("Alt", "Nowhere"));
  EXPECT_EQ(kUp, OverlayPixel(kAX, kAY));
}

// A hidden button's images come from the default set when its own names are empty.
TEST(ViewFrame, ButtonImagesFallBackToTheDefaultSet) {
  Framed f;
  EXPECT_EQ(1, f.frame->ShowVirtualButton("BButton", 1));
  EXPECT_EQ(kBUp, OverlayPixel(30, 210));
  f.Touch(1, 30, 210);
  EXPECT_EQ(kBDown, OverlayPixel(30, 210));
  ASSERT_EQ(1u, f.title->Buttons().size());
  EXPECT_EQ(0x20u, f.title->Buttons()[0].buttonTransition);
}

// The frame image: the layout's own, else the title file's default layout's, else the default
// file's; the viewport likewise, value by value.
TEST(ViewFrame, FrameImageAndViewportFallBack) {
  {
    Framed f;
    EXPECT_EQ(1, f.frame->ChangeViewFrame("Alt", "Other"));  // no image of its own: the title's
    EXPECT_EQ(kFrame, OverlayPixel(200, 100));
    EXPECT_EQ(kFrame, OverlayPixel(kAX, kAY));  // A is gone with its set, Hint is there
    EXPECT_EQ(kUp, OverlayPixel(430, 110));
    f.title->Clear();
    f.Touch(1, 100, 16);  // x 100 from "Alt", the rest from the title's default layout
    ASSERT_EQ(1u, f.title->Touches().size());
    EXPECT_EQ(0, f.title->Touches()[0].x);
    f.Touch(0, 100, 16);
    f.frame->Exit();
  }
}

TEST(ViewFrame, FrameFromTheDefaultFile) {
  Framed f("viewframe_bare.json");
  EXPECT_EQ(kDefaultFrame, OverlayPixel(200, 100));
  f.Touch(1, 40, 8);  // x from the title, y, w and h from the default file
  f.Touch(0, 40, 8);
  ASSERT_EQ(2u, f.title->Touches().size());
  EXPECT_EQ(0, f.title->Touches()[0].x);
  EXPECT_EQ(0, f.title->Touches()[0].y);
}

TEST(ViewFrame, NestedTitles) {
  Framed f;
  EXPECT_EQ(1, f.frame->Size());
  EXPECT_TRUE(f.frame->Pop());  // nothing nested: the hosted title stays
  EXPECT_EQ(1, f.frame->Size());
  boost::shared_ptr<RecordingTitle> second(new RecordingTitle);
  second->mAppPath = "/PX/Bulk/ProgramFiles/Second/";
  f.frame->Push(second);
  EXPECT_EQ(2, f.frame->Size());
  EXPECT_EQ(second->mAppPath, f.frame->mAppPath);
  f.frame->Enter();  // the newest title only; the frame is set up already
  f.frame->Update();
  EXPECT_EQ((std::vector<std::string>{"Enter", "Update"}), second->calls);
  EXPECT_EQ((std::vector<std::string>{"Enter"}), f.title->calls);
  EXPECT_FALSE(f.frame->Pop());
  EXPECT_EQ(1, f.frame->Size());
  EXPECT_EQ(f.title->mAppPath, f.frame->mAppPath);
}
