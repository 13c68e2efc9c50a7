// The audio test: its menu, the four sounds and the headset line.
#include "hwtests/AudioTest.h"

#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The constructor passes these two types with a count of 2.
const unsigned long kAudioTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const Glib::ustring kHeadsetStatConnected("<Headset Connected>");
const Glib::ustring kHeadsetStatDisconnected("<Headset Disconnected>");
const char kButtonTerminateTest_Name[] = "<Home>";
const unsigned long kWhite = 0xffffffff, kInstruction = 0xff44cc00, kStatus = 0xff44ccff;
// The headphone bit in the button state; while it is set, the headset shows as connected.
const unsigned long kHeadphone = 0x1000;

// In the order StopAudio looks at them.
struct Sound {
  int key;
  const char* file;
  const char* playing;
  const char* stopped;
};
// `key` must equal the whole pending value, so pressing several keys at once matches no entry and
// plays nothing.
const Sound kSounds[4] = {
    {0x1, "Noise.raw", "Playing: White noise", "Stopping Audio: White noise\n"},
    {0x2, "Sine.raw", "Playing: 1 KHz Sine Wave", "Stopping Audio: 1 KHz Sine Wave\n"},
    {0x8, "Left.raw", "Playing: Left", "Stopping Audio: Left\n"},
    {0x4, "Right.raw", "Playing: Right", "Stopping Audio: Right\n"},
};
}  // namespace

CAudioTest::CAudioTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kAudioTestHandledTypes, 2), proto_(displayHandle, debounce), audio_(nullptr) {
  for (int i = 0; i < 4; ++i) {
    playing_[i] = false;
    audioId_[i] = kNoAudioID;
  }
  audio_.SetAudioResourcePath(CUtil::GetAppRsrcFolder());
}

CAudioTest::~CAudioTest() { proto_.events.UnregisterEventListener(this); }

int CAudioTest::Activate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "Activating Test\n");
  // Volume is raised only when gUtil exists; Deactivate mutes it again.
  if (gUtil != nullptr) gUtil->SetVolumeToMax(audio_);
  proto_.PrepareScreen(kFontSize);
  DisplayAudioMenu();
  proto_.Invalidate();
  proto_.events.RegisterEventListener(this, 0);
  // This drops any key left over from before activation. ProcessButton then blocks until the test
  // ends.
  proto_.pending = 0;
  return ProcessButton();
}

void CAudioTest::DisplayAudioMenu() {
  struct Row {
    int line;
    const char* text;
    unsigned long color;
  };
  const Row rows[] = {
      {0, "Audio Test", kWhite},
      {1, "(You can connect the headset at any time)", kInstruction},
      {3, "<Up>           White Noise", kWhite},
      {4, "<Down>       1 K Sine Wave", kWhite},
      {5, "<Left>         Left", kWhite},
      {6, "<Right>       Right", kWhite},
  };
  tFontMetrics metrics = {};
  {
    // The lock is released before DisplayHeadsetStat, because DisplayLine takes the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> hold(drawLock_);
    proto_.font.GetFontMetrics(&metrics);
    for (const Row& r : rows) {
      proto_.font.SetFontColor(r.color);
      int x = 0, y = r.line * metrics.height;
      proto_.font.DrawString(r.text, x, y, &proto_.surface);
    }
    const Glib::ustring home = Glib::ustring("Press ") + kButtonTerminateTest_Name + " to return to MAIN MENU";
    proto_.font.SetFontColor(kInstruction);
    int x = 0, y = (gScreenSize == 1 ? 13 : 14) * metrics.height;
    proto_.font.DrawString(home, x, y, &proto_.surface);
  }
  // The current button state is read so the headset line is right even if no headphone event ever
  // arrives.
  DisplayHeadsetStat(buttons_.GetButtonState().buttonState);
  std::lock_guard<std::mutex> hold(drawLock_);
  proto_.font.SetFontColor(kWhite);
}

void CAudioTest::DisplayHeadsetStat(unsigned long buttonState) {
  Glib::ustring text = (buttonState & kHeadphone) != 0 ? kHeadsetStatConnected : kHeadsetStatDisconnected;
  DisplayLine(text, 11, kStatus);
}

void CAudioTest::DisplayLine(Glib::ustring& text, int line, unsigned long color) {
  std::lock_guard<std::mutex> hold(drawLock_);
  const int h = proto_.LineHeight();
  int last = (line + 2) * h;
  if (last > proto_.surface.height) last = proto_.surface.height;
  CUtil::MakeSolidColor(proto_.surface.width, last, proto_.surface.pitch, proto_.surface.buffer, 0xff000000,
                        line * h);
  proto_.font.SetFontColor(color);
  int x = 0, y = line * h;
  proto_.font.DrawString(text, x, y, &proto_.surface);
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s\n", text.c_str());
  proto_.Invalidate();
}

void CAudioTest::EraseLine(int line) {
  std::lock_guard<std::mutex> hold(drawLock_);
  const int h = proto_.LineHeight();
  // Only one row is cleared and nothing is invalidated, so the erase shows at the next refresh.
  int last = (line + 1) * h;
  if (last > proto_.surface.height) last = proto_.surface.height;
  CUtil::MakeSolidColor(proto_.surface.width, last, proto_.surface.pitch, proto_.surface.buffer, 0xff000000,
                        line * h);
}

void CAudioTest::ClearDisplay() {
  std::lock_guard<std::mutex> hold(drawLock_);
  proto_.ClearDisplay();
}

void CAudioTest::PlayAudio(int key) {
  for (int i = 0; i < 4; ++i) {
    if (kSounds[i].key != key) continue;
    if (playing_[i]) return;  // already playing: no restart, nothing traced
    // Any other sound is stopped before this one starts, so at most one sound plays at a time.
    StopAudio();
    audioId_[i] = audio_.StartAudio(kSounds[i].file, 100, 1, 0, nullptr, 10000, 2);
    playing_[i] = true;
    Glib::ustring text(kSounds[i].playing);
    DisplayLine(text, 8, kStatus);
    return;
  }
}

void CAudioTest::StopAudio() {
  for (int i = 0; i < 4; ++i) {
    if (!playing_[i]) continue;
    audio_.StopAudio(audioId_[i], 0);
    playing_[i] = false;
    proto_.debug.DebugOut(kDbgLvlVerbose, "%s", kSounds[i].stopped);
  }
}

// The loop polls once per TaskSleep(1) for a key stored by Notify. Only Home and Menu return at
// once; PowerOff returns only if poweroff fails.
int CAudioTest::ProcessButton() {
  for (;;) {
    proto_.kernel.TaskSleep(1);
    const unsigned long keys = proto_.TakePending();
    if (keys == 0) continue;
    if (keys == kTollgateHome || keys == kTollgateMenu) {
      StopAudio();
      Deactivate();
      return 0;
    }
    if (keys == kTollgatePowerOff) {
      StopAudio();
      {
        std::lock_guard<std::mutex> hold(drawLock_);
        // The screen is filled white before shutdown.
        CUtil::MakeSolidColor(proto_.surface.width, proto_.surface.height, proto_.surface.pitch,
                              proto_.surface.buffer, 0xffffffff, 0);
        proto_.Invalidate();
      }
      // A failed sync only traces and the loop continues. A failed poweroff ends the test, while a
      // successful one leaves the loop polling until the system stops.
      if (pxos::System("sync") != 0) {
        proto_.debug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
      } else if (pxos::System("poweroff") != 0) {
        proto_.debug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
        Deactivate();
        return 0;
      }
    } else {
      PlayAudio(static_cast<int>(keys));
    }
  }
}

void CAudioTest::Deactivate() {
  proto_.events.UnregisterEventListener(this);
  proto_.debug.DebugOut(kDbgLvlVerbose, "\n\nAudio Test Exit: mute audio, ....");
  pxos::System("pxd-ctrl set volume 0");
  // The end of the test is posted last, after the listener is removed and the volume is muted.
  proto_.PostEndOfTest();
}

// On the event thread: a change of the headphone state alone is drawn at once; a key goes to
// the loop.
tEventStatus CAudioTest::Notify(const IEventMessage& msg) {
  const tEventType type = msg.GetEventType();
  proto_.lastEventType = static_cast<uint32_t>(type);
  if (type != kButtonStateChanged) return kEventStatusOK;  // only button events carry keys
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  proto_.buttonState = static_cast<uint32_t>(data.buttonState);
  proto_.buttonTransition = static_cast<uint32_t>(data.buttonTransition);
  // A change of the headphone bit alone is drawn right here on the event thread, which is why
  // every draw holds drawLock_.
  if (data.buttonTransition == kHeadphone) {
    DisplayHeadsetStat(data.buttonState);
  } else if ((data.buttonState & data.buttonTransition) != 0) {
    // Only keys that just went down are kept: state 0x3 with transition 0x2 stores 0x2. Releases
    // give 0 and are ignored, and a newer press overwrites an unread one.
    proto_.pending = static_cast<uint32_t>(data.buttonState & data.buttonTransition);
  }
  return kEventStatusOK;
}
