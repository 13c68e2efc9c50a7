// The audio test: its menu, the four sounds and the headset line.
#include "hwtests/audio/AudioTest.h"

#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kAudioTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const Glib::ustring kHeadsetStatConnected("<Headset Connected>");
const Glib::ustring kHeadsetStatDisconnected("<Headset Disconnected>");
const char kAudioButtonTerminateTest_Name[] = "<Home>";
const unsigned long kAudioWhite = 0xffffffff, kAudioInstruction = 0xff44cc00, kStatus = 0xff44ccff;
// The headphone bit in buttonState. Notify treats a transition of exactly this bit as a headset
// change.
const unsigned long kHeadphone = 0x1000;

// In the order StopAudio looks at them.
struct Sound {
  // Compared whole against the pending value, so a value carrying two button bits plays nothing.
  int key;
  const char* file;
  const char* playing;
  const char* stopped;
};
const Sound kSounds[4] = {
    {0x1, "Noise.raw", "Playing: White noise", "Stopping Audio: White noise\n"},
    {0x2, "Sine.raw", "Playing: 1 KHz Sine Wave", "Stopping Audio: 1 KHz Sine Wave\n"},
    {0x8, "Left.raw", "Playing: Left", "Stopping Audio: Left\n"},
    {0x4, "Right.raw", "Playing: Right", "Stopping Audio: Right\n"},
};
}  // namespace

// Starts with every sound idle and no audio ID held.
CAudioTest::CAudioTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kAudioTestHandledTypes, 2), mProto(displayHandle, debounce), mAudio(nullptr) {
  for (int i = 0; i < 4; ++i) {
    playing_[i] = false;
    audioId_[i] = kNoAudioID;
  }
  mAudio.SetAudioResourcePath(CUtil::GetAppRsrcFolder());
}

CAudioTest::~CAudioTest() { mProto.events.UnregisterEventListener(this); }

// ProcessButton blocks until Home or Menu, or until the power-off command fails, and always
// returns 0.
int CAudioTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating Test\n");
  if (gUtil != nullptr) gUtil->SetVolumeToMax(mAudio);
  mProto.PrepareScreen(kFontSize);
  DisplayAudioMenu();
  mProto.Invalidate();
  mProto.events.RegisterEventListener(this, 0);
  mProto.pending = 0;
  return ProcessButton();
}

void CAudioTest::DisplayAudioMenu() {
  struct Row {
    int line;
    const char* text;
    unsigned long color;
  };
  const Row rows[] = {
      {0, "Audio Test", kAudioWhite},
      {1, "(You can connect the headset at any time)", kAudioInstruction},
      {3, "<Up>           White Noise", kAudioWhite},
      {4, "<Down>       1 K Sine Wave", kAudioWhite},
      {5, "<Left>         Left", kAudioWhite},
      {6, "<Right>       Right", kAudioWhite},
  };
  tFontMetrics metrics = {};
  {
    // Released before DisplayHeadsetStat, because DisplayLine takes this same std::mutex; locking
    // it again on one thread is undefined and can deadlock.
    std::lock_guard<std::mutex> hold(mDrawLock);
    mProto.font.GetFontMetrics(&metrics);
    for (const Row& r : rows) {
      mProto.font.SetFontColor(r.color);
      int x = 0, y = r.line * metrics.height;
      mProto.font.DrawString(r.text, x, y, &mProto.surface);
    }
    const Glib::ustring home = Glib::ustring("Press ") + kAudioButtonTerminateTest_Name + " to return to MAIN MENU";
    mProto.font.SetFontColor(kAudioInstruction);
    // Row 13 when gScreenSize is 1, otherwise row 14.
    int x = 0, y = (gScreenSize == 1 ? 13 : 14) * metrics.height;
    mProto.font.DrawString(home, x, y, &mProto.surface);
  }
  DisplayHeadsetStat(mButtons.GetButtonState().buttonState);
  std::lock_guard<std::mutex> hold(mDrawLock);
  mProto.font.SetFontColor(kAudioWhite);
}

void CAudioTest::DisplayHeadsetStat(unsigned long buttonState) {
  Glib::ustring text = (buttonState & kHeadphone) != 0 ? kHeadsetStatConnected : kHeadsetStatDisconnected;
  DisplayLine(text, 11, kStatus);
}

void CAudioTest::DisplayLine(Glib::ustring& text, int line, unsigned long color) {
  std::lock_guard<std::mutex> hold(mDrawLock);
  const int h = mProto.LineHeight();
  int last = (line + 2) * h;
  if (last > mProto.surface.height) last = mProto.surface.height;
  CUtil::MakeSolidColor(mProto.surface.width, last, mProto.surface.pitch, mProto.surface.buffer, 0xff000000, line * h);
  mProto.font.SetFontColor(color);
  int x = 0, y = line * h;
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", text.c_str());
  mProto.Invalidate();
}

// Covers a single row and does not call Invalidate, so the change shows only at the next
// Invalidate.
void CAudioTest::EraseLine(int line) {
  std::lock_guard<std::mutex> hold(mDrawLock);
  const int h = mProto.LineHeight();
  int last = (line + 1) * h;
  if (last > mProto.surface.height) last = mProto.surface.height;
  CUtil::MakeSolidColor(mProto.surface.width, last, mProto.surface.pitch, mProto.surface.buffer, 0xff000000, line * h);
}

void CAudioTest::ClearDisplay() {
  std::lock_guard<std::mutex> hold(mDrawLock);
  mProto.ClearDisplay();
}

// An exact key match selects the sound. Pressing the one already playing does nothing; any other
// sound first stops all four.
void CAudioTest::PlayAudio(int key) {
  for (int i = 0; i < 4; ++i) {
    if (kSounds[i].key != key) continue;
    if (playing_[i]) return;  // already playing: no restart, nothing traced
    StopAudio();
    audioId_[i] = mAudio.StartAudio(kSounds[i].file, 100, 1, 0, nullptr, 10000, 2);
    playing_[i] = true;
    Glib::ustring text(kSounds[i].playing);
    DisplayLine(text, 8, kStatus);
    return;
  }
}

void CAudioTest::StopAudio() {
  for (int i = 0; i < 4; ++i) {
    if (!playing_[i]) continue;
    mAudio.StopAudio(audioId_[i], 0);
    playing_[i] = false;
    mProto.debug.DebugOut(kDbgLvlVerbose, "%s", kSounds[i].stopped);
  }
}

// Polls every tick. On power-off it paints the screen white, runs sync, then poweroff. If sync
// fails the loop simply continues. If poweroff fails the test ends.
int CAudioTest::ProcessButton() {
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const unsigned long keys = mProto.TakePending();
    if (keys == 0) continue;
    if (keys == kTollgateHome || keys == kTollgateMenu) {
      StopAudio();
      Deactivate();
      return 0;
    }
    if (keys == kTollgatePowerOff) {
      StopAudio();
      {
        std::lock_guard<std::mutex> hold(mDrawLock);
        CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                              0xffffffff, 0);
        mProto.Invalidate();
      }
      if (pxos::System("sync") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
      } else if (pxos::System("poweroff") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
        Deactivate();
        return 0;
      }
    } else {
      PlayAudio(static_cast<int>(keys));
    }
  }
}

void CAudioTest::Deactivate() {
  mProto.events.UnregisterEventListener(this);
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\nAudio Test Exit: mute audio, ....");
  // Mutes through the command line whether or not any sound played.
  pxos::System("pxd-ctrl set volume 0");
  mProto.PostEndOfTest();
}

// On the event thread: a change of the headphone state alone is drawn at once; a key goes to
// the loop.
tEventStatus CAudioTest::Notify(const IEventMessage& msg) {
  const tEventType type = msg.GetEventType();
  mProto.lastEventType = static_cast<uint32_t>(type);
  if (type != kButtonStateChanged) return kEventStatusOK;  // only button events carry keys
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  mProto.buttonState = static_cast<uint32_t>(data.buttonState);
  mProto.buttonTransition = static_cast<uint32_t>(data.buttonTransition);
  // Only a transition of exactly the headphone bit redraws the status. A transition that also
  // carries other bits goes to the key branch instead.
  if (data.buttonTransition == kHeadphone) {
    DisplayHeadsetStat(data.buttonState);
  } else if ((data.buttonState & data.buttonTransition) != 0) {
    mProto.pending = static_cast<uint32_t>(data.buttonState & data.buttonTransition);
  }
  return kEventStatusOK;
}
