// The microphone test: record, play back, and the standard font again when it ends.
#include "hwtests/MicTest.h"

#include <cstdio>

#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The count 2 passed to IEventListener in the constructor matches these two masks.
const unsigned long kMicTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const unsigned long kWhite = 0xffffffff, kInstruction = 0xff44cc00, kProgress = 0xff44ccff;
// The recording length used when the configured one is missing, unreadable or not positive.
const int kFallbackSeconds = 5;
}  // namespace

// recordSeconds_ holds the fallback until DisplayScreen reads the configuration.
CMicTest::CMicTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kMicTestHandledTypes, 2), proto_(displayHandle, debounce), recordSeconds_(kFallbackSeconds) {
  proto_.pending = 0;
}

CMicTest::~CMicTest() { proto_.events.UnregisterEventListener(this); }

// Sets the volume, draws the screen and waits 1 s. It then blocks in ProcessButton and returns
// that loop's result.
int CMicTest::Activate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "Activating MicTest\n");
  proto_.pending = 0;
  proto_.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n", proto_.display.GetPitch(proto_.displayHandle));
  proto_.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  proto_.PrepareScreen(kFontSize_Large);
  proto_.events.RegisterEventListener(this, 0);
  pxos::System("pxd-ctrl set volume 8");
  DisplayScreen();
  proto_.kernel.TaskSleep(1000);
  return ProcessButton();
}

void CMicTest::DisplayScreen() {
  int seconds = 0;
  // A missing config, a failed read or a value of 0 all give 5 seconds. The shown duration and the
  // recorded one come from the same recordSeconds_, so they agree.
  if (gSysConfig == nullptr || gSysConfig->GetMic_Recording_Time(seconds) != 0 || seconds <= 0) {
    seconds = kFallbackSeconds;
  }
  recordSeconds_ = seconds;
  char up[64];
  snprintf(up, sizeof(up), "<Up>       Record for %d seconds", recordSeconds_);
  struct Row {
    int line;
    Glib::ustring text;
    unsigned long color;
  };
  const Row rows[] = {
      {0, "Microphone Record and Playback Tests\n\n", kWhite},
      {2, up, kWhite},
      {3, "<Down>   Playback recording", kWhite},
      {13, "Press <Home> to return to Main Menu", kInstruction},
  };
  // The whole surface is painted black before the rows are drawn.
  CUtil::MakeSolidColor(proto_.surface.width, proto_.surface.height, proto_.surface.pitch, proto_.surface.buffer,
                        0xff000000, 0);
  const int h = proto_.LineHeight();
  for (const Row& r : rows) {
    proto_.font.SetFontColor(r.color);
    int x = 0, y = r.line * h;
    proto_.font.DrawString(r.text, x, y, &proto_.surface);
  }
  proto_.Invalidate();
}

// Blanks the progress band, starting at 7 line heights and ending at 9 line heights or the surface
// bottom, whichever is smaller. It then draws the text at the top of the band; null only blanks
// it.
void CMicTest::ShowProgress(const char* text) {
  const int h = proto_.LineHeight();
  int last = 9 * h;
  if (last > proto_.surface.height) last = proto_.surface.height;
  CUtil::MakeSolidColor(proto_.surface.width, last, proto_.surface.pitch, proto_.surface.buffer, 0xff000000, 7 * h);
  if (text == nullptr) return;
  Glib::ustring line(text);
  int x = 0, y = 7 * h;
  proto_.font.DrawString(line, x, y, &proto_.surface);
}

int CMicTest::ProcessButton() { return proto_.RunButtonLoop(*this, 1); }

// Compares the whole key value, so any other value, including two buttons at once, does nothing.
void CMicTest::OnButtons(unsigned long keys) {
  if (keys == 0x1) {
    proto_.font.SetFontColor(kProgress);
    ShowProgress("Recording...");
    proto_.kernel.TaskSleep(500);
    Record();
    proto_.font.SetFontColor(kProgress);
    ShowProgress("Recording Finished.");
    proto_.debug.DebugOut(kDbgLvlVerbose, "Record from Microphone\n");
  } else if (keys == 0x2) {
    ShowProgress("Playing back Recording...");  // in the current colour
    Playback();
    ShowProgress(nullptr);
    proto_.debug.DebugOut(kDbgLvlVerbose, "Playback from Microphone\n");
  }
}

// For example, with 5 seconds and a gAppPath of "/app", this runs "arecord -r 16000 -f S16_LE -d 5
// /app/micRecord.wav" on platform families other than 3.
void CMicTest::Record() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "Record from Mic, cmd...\n");
  char cmd[512];
  // The ZUK boards' default ALSA device is not the microphone.
  if (gPlatformFamily == 3) {
    snprintf(cmd, sizeof(cmd), "arecord -D sysdefault -r 16000 -f S16_LE -d %d %s/micRecord.wav", recordSeconds_,
             gAppPath != nullptr ? gAppPath : ".");
  } else {
    snprintf(cmd, sizeof(cmd), "arecord -r 16000 -f S16_LE -d %d %s/micRecord.wav", recordSeconds_,
             gAppPath != nullptr ? gAppPath : ".");
  }
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s\n\n", cmd);
  pxos::System(cmd);  // the status is not looked at: the operator judges by ear
}

void CMicTest::Playback() {
  char cmd[512];
  // Plays the file Record wrote. With a null gAppPath both use "./micRecord.wav".
  snprintf(cmd, sizeof(cmd), "aplay %s/micRecord.wav", gAppPath != nullptr ? gAppPath : ".");
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s\n", cmd);
  proto_.debug.DebugOut(kDbgLvlVerbose, "Playback from Mic\n");
  pxos::System(cmd);
}

void CMicTest::ClearDisplay() { proto_.ClearDisplay(); }

void CMicTest::Deactivate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "MicTest.cpp", "Deactivate");
  // The menu draws with the standard font; this test loaded the large one.
  proto_.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
  // The attributes are read back and set again so they apply to the font just loaded.
  proto_.font.SetFontAttr(proto_.font.GetFontAttr());
  proto_.font.SetFontRotation(0);
  proto_.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  proto_.font.GetFontMetrics(&proto_.metrics);
  proto_.ClearDisplay();
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest("Microphone Test Complete Event posted \n");
}

tEventStatus CMicTest::Notify(const IEventMessage& msg) {
  // Only button changes are logged, but every event is stored.
  if (msg.GetEventType() == kButtonStateChanged) {
    const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
    proto_.debug.DebugOut(kDbgLvlVerbose, "CMicTest --- Event Type = 0x%x, ",
                          static_cast<unsigned>(msg.GetEventType()));
    proto_.debug.DebugOut(kDbgLvlVerbose, "CMicTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                          static_cast<unsigned>(data.buttonState), static_cast<unsigned>(data.buttonTransition));
  }
  proto_.StoreEvent(msg);
  return kEventStatusOK;
}
