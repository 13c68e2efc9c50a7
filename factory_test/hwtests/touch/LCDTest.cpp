// The LCD test: patterns, backlight steps and the two uncalled sweeps, all run from Notify.
#include "hwtests/touch/LCDTest.h"

#include <cstdio>

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Only button events are taken; the 1 given to IEventListener in the constructor is this array's
// length.
const unsigned long kLCDTestHandledTypes[] = {kAllButtonEvents};
const char kBacklightEcho[] = "echo %d > /sys/class/backlight/px2000-pwm-bl/brightness";
const char kLCDButtonTerminateTest_Name[] = "<Home>";
// Up and Down cycle indices 0 to 5, the cases of DisplayPattern; the two sweeps lie outside this
// cycle.
const int kPatterns = 6;
// The sweep of both panel settings: up to 112, down to -112, back to 0.
const signed char kSweep[] = {0,   16,  32,  48,  64,  80,  96,   112, 96,  80,  64,  48,  32,  16, 0,
                              -16, -32, -48, -64, -80, -96, -112, -96, -80, -64, -48, -32, -16, 0};
}  // namespace

// mBacklightLevel starts at 511 for each object, so the first Left or Right step is taken from
// full light.
CLCDTest::CLCDTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kLCDTestHandledTypes, 1),
      mProto(displayHandle, debounce),
      mBacklightLevel(511),
      mInitialContrast(mProto.display.GetContrast(0)),
      mPattern(0) {}

CLCDTest::~CLCDTest() { mProto.events.UnregisterEventListener(this); }

// Draws pattern 0 before registering, so no key can interleave with the first fill; it returns at
// once and the test continues in Notify.
int CLCDTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating LCD Test\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d bytes per line\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", static_cast<int>(mProto.alpha));
  mProto.PrepareScreen(kFontSize);
  mPattern = 0;
  DisplayPattern(0);
  mProto.events.RegisterEventListener(this, 0);
  return 0;
}

void CLCDTest::Deactivate() {
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

void CLCDTest::Fill(tFontSurf* s, unsigned long color) {
  CUtil::MakeSolidColor(s->width, s->height, s->pitch, s->buffer, color, 0);
}

void CLCDTest::Title(const char* title) {
  int x = 0, y = 0;
  mProto.font.DrawString(title, x, y, &mProto.surface);
}

// The instructions invalidate the surface before the 1 s sleep, which runs on the event thread and
// holds back the next key by that second.
void CLCDTest::Colour(tFontSurf* s, unsigned long color, const char* title) {
  Fill(s, color);
  Title(title);
  DisplayInstructions();
  mProto.kernel.TaskSleep(1000);
}

void CLCDTest::TestRed(tFontSurf* s) { Colour(s, 0xFFFF0000, "Red Test"); }
void CLCDTest::TestGreen(tFontSurf* s) { Colour(s, 0xFF00FF00, "Green Test"); }
void CLCDTest::TestBlue(tFontSurf* s) { Colour(s, 0xFF0000FF, "Blue Test"); }

void CLCDTest::TestBlack(tFontSurf* s) {
  Fill(s, 0xFF000000);
  mProto.kernel.TaskSleep(1000);
}

void CLCDTest::TestWhite(tFontSurf* s) {
  Fill(s, 0xFFFFFFFF);
  mProto.kernel.TaskSleep(1000);
}

// Ten off-on cycles of 100 ms each, 2 s in all, ending at setting 3; the pattern stays drawn
// throughout.
void CLCDTest::TestBacklight() {
  tFontSurf& s = mProto.surface;
  CUtil::MakeGraduatedPattern(s.width, s.height, s.pitch, s.buffer);
  Title("Backlight Test");
  DisplayInstructions();
  for (int i = 0; i < 10; ++i) {
    pxos::System("pxd-ctrl set backlight 0");
    mProto.kernel.TaskSleep(100);
    pxos::System("pxd-ctrl set backlight 3");
    mProto.kernel.TaskSleep(100);
  }
}

// Steps through the 29 values of kSweep at 2 ms each, then leaves the contrast at 64 rather than
// at the sweep's final 0.
void CLCDTest::TestContrast(tFontSurf* s) {
  CUtil::MakeGraduatedPattern(s->width, s->height, s->pitch, s->buffer);
  Title("Contrast Test");
  DisplayInstructions();
  for (signed char v : kSweep) {
    mProto.display.SetContrast(0, v);
    mProto.kernel.TaskSleep(2);
  }
  mProto.display.SetContrast(0, 64);
}

// The same sweep at 1 ms per step, ending at brightness 0.
void CLCDTest::TestBrightness(tFontSurf* s) {
  CUtil::MakeGraduatedPattern(s->width, s->height, s->pitch, s->buffer);
  Title("Brightness Test");
  DisplayInstructions();
  for (signed char v : kSweep) {
    mProto.display.SetBrightness(0, v);
    mProto.kernel.TaskSleep(1);
  }
  mProto.display.SetBrightness(0, 0);
}

// Rows 11 to 13 when gScreenSize is 1, otherwise 12 to 14; each row's y is its number times
// LineHeight.
void CLCDTest::DisplayInstructions() {
  const int first = gScreenSize == 1 ? 11 : 12;
  const Glib::ustring home = Glib::ustring("Press ") + kLCDButtonTerminateTest_Name + " to return to previous menu";
  const Glib::ustring lines[] = {"Press <Left>, <Right> to adjust brightness",
                                 "Press <Up>, <Down> to cycle through tests", home};
  mProto.font.SetFontColor(0xFFFFFFFF);
  for (int i = 0; i < 3; ++i) {
    int x = 0, y = (first + i) * mProto.LineHeight();
    mProto.font.DrawString(lines[i], x, y, &mProto.surface);
  }
  mProto.Invalidate();
}

void CLCDTest::DisplayPattern(int index) {
  tFontSurf* s = &mProto.surface;
  switch (index) {
    case 0: TestRed(s); break;
    case 1: TestGreen(s); break;
    case 2: TestBlue(s); break;
    case 3: TestBlack(s); break;
    case 4: TestWhite(s); break;
    case 5: TestBacklight(); break;
    default: break;
  }
}

// The level is stored before the shell echo, and whether the write succeeds is not checked.
void CLCDTest::SetBacklightLevel(int level) {
  mBacklightLevel = level;
  char command[96];
  snprintf(command, sizeof(command), kBacklightEcho, level);
  pxos::System(command);
}

tEventStatus CLCDTest::Notify(const IEventMessage& msg) {
  mProto.lastEventType = static_cast<uint32_t>(msg.GetEventType());
  if (msg.GetEventType() != kButtonStateChanged) return kEventStatusOK;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  mProto.buttonState = static_cast<uint32_t>(data.buttonState);
  mProto.buttonTransition = static_cast<uint32_t>(data.buttonTransition);
  // Only buttons pressed in this event count, compared whole; combinations are ignored.
  switch (data.buttonState & data.buttonTransition) {
    case 0x1:
      mPattern = (mPattern + 1) % kPatterns;
      DisplayPattern(mPattern);
      break;
    case 0x2:
      // Adding kPatterns - 1 instead of subtracting 1 keeps the sum non-negative: pattern 0 goes
      // to 5.
      mPattern = (mPattern + kPatterns - 1) % kPatterns;
      DisplayPattern(mPattern);
      break;
    case 0x4: {
      // Steps of 150 that wrap: upward 511 becomes 661, which is 512 or more, so 61, then 211,
      // 361, 511; downward 511, 361, 211, 61, then -89 wraps to 511.
      const int level = mBacklightLevel + 150;
      SetBacklightLevel(level >= 512 ? 61 : level);
      break;
    }
    case 0x8: {
      const int level = mBacklightLevel - 150;
      SetBacklightLevel(level < 0 ? 511 : level);
      break;
    }
    case 0x10000:
    case 0x100:
      // The panel goes back to full light; the level steps of the next visit go on from here.
      pxos::System("echo 511 > /sys/class/backlight/px2000-pwm-bl/brightness");
      Deactivate();
      break;
    case 0xC000: mProto.PowerOff(); break;
    default: break;
  }
  return kEventStatusOK;
}
