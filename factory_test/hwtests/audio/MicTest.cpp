// The microphone test: record, play back, and the standard font again when it ends.
#include "hwtests/audio/MicTest.h"

#include <cstdio>
#include <string>

#include "ShellWord.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Button and tollgate events both reach Notify; the 2 given to IEventListener in the constructor
// is this array's length.
const unsigned long kMicTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const unsigned long kMicWhite = 0xffffffff, kMicInstruction = 0xff44cc00, kProgress = 0xff44ccff;
// Used when the configuration gives no usable recording time, and as the value held before the
// first DisplayScreen.
const int kFallbackSeconds = 5;

// The recording beside the program, as one shell word.
std::string RecordingWord() {
  // With gAppPath unset the file is ./micRecord.wav in the current directory; Record and Playback
  // build their commands from this one path.
  return SparvoShell::ShellWord(std::string(gAppPath != nullptr ? gAppPath : ".") + "/micRecord.wav");
}
}  // namespace

// recordSeconds_ holds the fallback until DisplayScreen reads the configured time, which Activate
// does before the button loop can start a recording.
CMicTest::CMicTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kMicTestHandledTypes, 2), mProto(displayHandle, debounce), recordSeconds_(kFallbackSeconds) {
  mProto.pending = 0;
}

CMicTest::~CMicTest() { mProto.events.UnregisterEventListener(this); }

// Registers for events, sets the volume through pxd-ctrl, draws, then pauses with TaskSleep(1000)
// before the button loop; the loop's return value is Activate's.
int CMicTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating MicTest\n");
  mProto.pending = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n", mProto.display.GetPitch(mProto.displayHandle));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  mProto.PrepareScreen(kFontSize_Large);
  mProto.events.RegisterEventListener(this, 0);
  pxos::System("pxd-ctrl set volume 8");
  DisplayScreen();
  mProto.kernel.TaskSleep(1000);
  return ProcessButton();
}

void CMicTest::DisplayScreen() {
  int seconds = 0;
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
      {0, "Microphone Record and Playback Tests\n\n", kMicWhite},
      {2, up, kMicWhite},
      {3, "<Down>   Playback recording", kMicWhite},
      {13, "Press <Home> to return to Main Menu", kMicInstruction},
  };
  // The whole surface is blacked from row 0 before the four rows are drawn, so a second call as
  // the loop's DisplayMenu hook leaves nothing of the old screen.
  CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                        0xff000000, 0);
  const int h = mProto.LineHeight();
  for (const Row& r : rows) {
    mProto.font.SetFontColor(r.color);
    int x = 0, y = r.line * h;
    mProto.font.DrawString(r.text, x, y, &mProto.surface);
  }
  mProto.Invalidate();
}

void CMicTest::ShowProgress(const char* text) {
  const int h = mProto.LineHeight();
  // The band cleared runs from y 7h to 9h, cut at the surface height; a null text only clears,
  // which is how OnButtons removes the playback message.
  int last = 9 * h;
  if (last > mProto.surface.height) last = mProto.surface.height;
  CUtil::MakeSolidColor(mProto.surface.width, last, mProto.surface.pitch, mProto.surface.buffer, 0xff000000, 7 * h);
  if (text == nullptr) return;
  Glib::ustring line(text);
  int x = 0, y = 7 * h;
  mProto.font.DrawString(line, x, y, &mProto.surface);
}

// RunButtonLoop gets this object and calls its DisplayMenu and OnButtons hooks.
int CMicTest::ProcessButton() { return mProto.RunButtonLoop(*this, 1); }

void CMicTest::OnButtons(unsigned long keys) {
  // Only an exact mask acts: 0x1 records and 0x2 plays back, while 0x3 (both at once) or any other
  // key does nothing here.
  if (keys == 0x1) {
    mProto.font.SetFontColor(kProgress);
    ShowProgress("Recording...");
    // The "Recording..." text is put on the surface before the 500 pause and the recording;
    // "Recording Finished." replaces it only once Record returns.
    mProto.kernel.TaskSleep(500);
    Record();
    mProto.font.SetFontColor(kProgress);
    ShowProgress("Recording Finished.");
    mProto.debug.DebugOut(kDbgLvlVerbose, "Record from Microphone\n");
  } else if (keys == 0x2) {
    ShowProgress("Playing back Recording...");  // in the current colour
    Playback();
    ShowProgress(nullptr);
    mProto.debug.DebugOut(kDbgLvlVerbose, "Playback from Microphone\n");
  }
}

// With 5 seconds the command is arecord -r 16000 -f S16_LE -d 5 and the file word: 16 kHz, signed
// 16-bit little-endian samples, stopping after the given time; platform family 3 also names the
// sysdefault device.
void CMicTest::Record() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Record from Mic, cmd...\n");
  // The ZUK boards' default ALSA device is not the microphone.
  const std::string cmd = std::string(gPlatformFamily == 3 ? "arecord -D sysdefault" : "arecord") +
                          " -r 16000 -f S16_LE -d " + std::to_string(recordSeconds_) + " " + RecordingWord();
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n\n", cmd.c_str());
  pxos::System(cmd.c_str());  // the status is not looked at: the operator judges by ear
}

// Plays whatever file is at the recording path; the command's status is not checked.
void CMicTest::Playback() {
  const std::string cmd = "aplay " + RecordingWord();
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", cmd.c_str());
  mProto.debug.DebugOut(kDbgLvlVerbose, "Playback from Mic\n");
  pxos::System(cmd.c_str());
}

void CMicTest::ClearDisplay() { mProto.ClearDisplay(); }

// Font, attributes, rotation and metrics are put back before the screen is cleared and the end of
// test posted, so the next screen measures with the standard font's metrics.
void CMicTest::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "MicTest.cpp", "Deactivate");
  // The menu draws with the standard font; this test loaded the large one.
  mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
  // Reapplies the attributes the font reports after the reload.
  mProto.font.SetFontAttr(mProto.font.GetFontAttr());
  mProto.font.SetFontRotation(0);
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  mProto.font.GetFontMetrics(&mProto.metrics);
  mProto.ClearDisplay();
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest("Microphone Test Complete Event posted \n");
}

tEventStatus CMicTest::Notify(const IEventMessage& msg) {
  // Only button events are logged with their state and transition, but every event, tollgate ones
  // included, goes to StoreEvent for the loop.
  if (msg.GetEventType() == kButtonStateChanged) {
    const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
    mProto.debug.DebugOut(kDbgLvlVerbose, "CMicTest --- Event Type = 0x%x, ",
                          static_cast<unsigned>(msg.GetEventType()));
    mProto.debug.DebugOut(kDbgLvlVerbose, "CMicTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                          static_cast<unsigned>(data.buttonState), static_cast<unsigned>(data.buttonTransition));
  }
  mProto.StoreEvent(msg);
  return kEventStatusOK;
}
