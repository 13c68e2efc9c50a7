// The button test: key tables per screen class, the ring buffer fed by the event thread,
// the counters and their file, hwqa mode and the multiple-buttons screen.
#include "hwtests/board/ButtonTest.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
// One counter per line, kCounters lines, read by RestoreCounters and rewritten whole by
// SaveCounters.
const char kCounterFile[] = "/mfgdata/button.counts";
// Only its presence matters: Activate opens it to decide hwqa mode.
const char kHardwareQAFile[] = "/mfgdata/hwqa";
const char kBrightness[] = "echo 511 > /sys/class/backlight/px2000-pwm-bl/brightness";
// Menu labels for a gScreenSize other than 1, drawn on rows 3 to 9; the next array is for
// gScreenSize 1, on rows 2 to 14.
const char* const buttonNames[] = {"<Up>", "<Down>", "<Right>", "<Left>", "<Volume Up>", "<Volume Down>", "<Home>"};
const char* const buttonNamesTuva[] = {"<Up>",    "<Down>",          "<Right>",          "<Left>", "<A>",
                                       "<B>",     "<Left Shoulder>", "<Right Shoulder>", "<Menu>", "<Hint>",
                                       "<Pause>", "<Volume Up>",     "<Volume Down>"};
const unsigned long kButtonWhite = 0xffffffff, kButtonInstruction = 0xff44cc00, kCounted = 0xff44ccff;

// key is the mask taken from the ring and flag the bit set in mPressedKeys; the two rows are where
// the key is drawn for gScreenSize 1 and for other sizes, and each row less 2 is also its counter
// index.
struct KeyRow {
  unsigned long key;
  unsigned long flag;
  const char* name;
  int rowClass1;
  int rowOther;
};
const KeyRow kKeys[] = {
    {0x1, 0x1, "<Up>", 2, 3},
    {0x2, 0x2, "<Down>", 3, 4},
    {0x4, 0x4, "<Right>", 4, 5},
    {0x8, 0x8, "<Left>", 5, 6},
    {0x10, 0x10, "<A>", 6, 6},
    {0x20, 0x20, "<B>", 7, 7},
    {0x40, 0x40, "<Left Shoulder>", 8, 8},
    {0x80, 0x80, "<Right Shoulder>", 9, 9},
    {0x200, 0x200, "<Hint>", 11, 11},
    {0x400, 0x400, "<Pause>", 12, 12},
    {0x4000, 0x4000, "<Volume Down>", 14, 8},
    {0x8000, 0x8000, "<Volume UP>", 13, 7},
    {0x10000, 0x10000, "<Home>", 9, 9},
};
// Same key mask as <Menu>, but on platform families 2 and 3 it sets the <Home> flag 0x10000, so
// that key fills the <Home> bit of the complete mask there.
const KeyRow kHomeOnMenuKey = {0x100, 0x10000, "<Home>", 9, 9};  // SLAT and ZUK
const KeyRow kMenuKey = {0x100, 0x100, "<Menu>", 10, 10};

// Keys are matched exactly, so a mask with two bits returns null and is not counted.
const KeyRow* Lookup(unsigned long key) {
  if (key == 0x100) return gPlatformFamily == 2 || gPlatformFamily == 3 ? &kHomeOnMenuKey : &kMenuKey;
  for (const KeyRow& k : kKeys)
    if (k.key == key) return &k;
  return nullptr;
}
}  // namespace

CButtonTest::CButtonTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      hwqaMode_(false),
      mPressedKeys(0),
      mCurrentKey(0),
      mLastButtonData(0),
      mMultiButton(false),
      mPassed(false),
      mTerminate(false),
      mAbHeld(false),
      mAbStart(0),
      mNextReport(1),
      mCounters(),
      mCountersUnread(false),
      mRing(),
      mRingCount(0),
      mRingWrite(0),
      mRingRead(0) {}

CButtonTest::~CButtonTest() { mProto.events.UnregisterEventListener(this); }

// 0xC7FF covers the table's keys 0x1 to 0x400 and both volume keys; 0x1C00F covers the four
// directions, both volume keys and <Home> (0x10000).
unsigned long CButtonTest::CompleteMask() const { return gScreenSize == 1 ? 0xC7FF : 0x1C00F; }

// Each run resets the key state, flags and ring; counters come from the file only in hwqa mode and
// start at zero otherwise.
int CButtonTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating Button Test\n");
  FILE* marker = pxos::Fopen(kHardwareQAFile, "r");
  hwqaMode_ = marker != nullptr;
  if (marker != nullptr) fclose(marker);
  mPressedKeys = mCurrentKey = mLastButtonData = 0;
  mMultiButton = mPassed = mTerminate = mAbHeld = false;
  mRingCount = mRingWrite = mRingRead = 0;
  mNextReport = 1;
  // gScreenSize 1, with 13 labels, gets the small font.
  mProto.PrepareScreen(gScreenSize == 1 ? kFontSize_Small : kFontSize);
  mCountersUnread = false;
  if (hwqaMode_) {
    RestoreCounters();
  } else {
    for (int& c : mCounters) c = 0;
  }
  DisplayMenu();
  mProto.Invalidate();
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  mProto.events.RegisterEventListener(this, 0);
  return ProcessButton();
}

void CButtonTest::DrawCounted(int row, const char* name, int counter) {
  // A kFontSize of 14 places the name at x 160 and its count at x 280; any other size doubles
  // both, to 320 and 560.
  const bool large = kFontSize != 14;
  char digits[8];
  CounterAscii(counter, digits);
  int x = large ? 320 : 160, y = row * mProto.LineHeight();
  mProto.font.SetFontColor(kCounted);
  mProto.font.DrawString(name, x, y, &mProto.surface, 0);
  x = large ? 560 : 280;
  y = row * mProto.LineHeight();
  mProto.font.DrawString(digits, x, y, &mProto.surface, 0);
}

void CButtonTest::DisplayMenu() {
  // Every label row is redrawn, and a row whose counter is non-zero gets its name and count drawn
  // over it in the counted colour.
  Glib::ustring title = hwqaMode_ ? "Button Test (hwqa mode)" : "Button Test";
  gUtil->DisplayLine(mProto.font, mProto.surface, title, 0, 0xff000000, kButtonWhite, 1);
  Glib::ustring instruction("Press each one of the buttons");
  gUtil->DisplayLine(mProto.font, mProto.surface, instruction, 1, 0xff000000, kButtonInstruction, 1);
  const bool tuva = gScreenSize == 1;
  const int count = tuva ? 13 : 7;
  for (int i = 0; i < count; ++i) {
    // The counter index is row - 2: with gScreenSize 1 label i uses counter i, otherwise counter i
    // + 1, matching the rows CountKey uses (<Up> on row 3 uses counter 1).
    const int row = i + (tuva ? 2 : 3);
    Glib::ustring label(tuva ? buttonNamesTuva[i] : buttonNames[i]);
    gUtil->DisplayLine(mProto.font, mProto.surface, label, row, 0xff000000, kButtonWhite, 1);
    if (mCounters[row - 2] != 0) DrawCounted(row, label.c_str(), mCounters[row - 2]);
  }
}

void CButtonTest::DisplayTestResult(bool passed) {
  mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
  mProto.font.GetFontMetrics(&mProto.metrics);
  CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                        0xff000000, 0);
  pxos::System(kBrightness);
  mProto.font.SetFontColor(passed ? 0xff00ff00 : 0xffff0000);
  int x = gWidth / 3, y = 7 * mProto.LineHeight();
  mProto.font.DrawString(passed ? "TEST PASSED" : "TEST FAILED", x, y, &mProto.surface, 0);
  mProto.font.SetFontColor(kButtonInstruction);
  x = 0;
  y = (gScreenSize == 1 ? 13 : 14) * mProto.LineHeight();
  mProto.font.DrawString("Press <Home> to return to MAIN MENU", x, y, &mProto.surface, 0);
  mProto.Invalidate();
}

void CButtonTest::AddCounter(int index) {
  if (index < 0 || index >= kCounters) return;
  // Counts wrap from 9999 to 0, so they fit four digits; an index outside 0 to kCounters - 1 is
  // ignored.
  mCounters[index] = mCounters[index] >= 9999 ? 0 : mCounters[index] + 1;
}

// The value is reduced below 10000 and zero-padded into five bytes: 7 becomes "0007", 12345
// becomes "2345".
void CButtonTest::CounterAscii(int value, char* text) { snprintf(text, 5, "%04d", value % 10000); }

void CButtonTest::RestoreCounters() {
  FILE* f = pxos::FopenRegular(kCounterFile);
  // Only a missing file starts the counts afresh; one that is there but could not be opened
  // keeps its counts: the counters start at 0 and are not saved over it.
  mCountersUnread = f == nullptr && errno != ENOENT;
  int previous = 0;
  for (int& c : mCounters) {
    char line[100];
    if (f != nullptr && fgets(line, sizeof(line), f) != nullptr) previous = atoi(line);
    c = f != nullptr ? previous : 0;  // a line that can't be read repeats the one before
  }
  if (f != nullptr) fclose(f);
}

void CButtonTest::SaveCounters() {
  if (mCountersUnread) {
    mProto.debug.DebugOut(kDbgLvlImportant, "###### COULD NOT SAVE PRESS COUNTERS\n");
    return;
  }
  // Through a shadow file: a power-down from the event thread never leaves half a file.
  const std::string shadow = std::string(kCounterFile) + ".atomic";
  // Every counter is written, then the file closed; a failed write, close or rename over
  // kCounterFile removes the shadow and logs instead.
  FILE* f = CUtil::CreateShadowFile(shadow.c_str(), "w+");
  bool ok = f != nullptr;
  for (int i = 0; ok && i < kCounters; ++i) ok = fprintf(f, "%d\n", mCounters[i]) > 0;
  if (f != nullptr) ok = fclose(f) == 0 && ok;
  if (!ok || pxos::Rename(shadow.c_str(), kCounterFile) != 0) {
    pxos::Unlink(shadow.c_str());
    mProto.debug.DebugOut(kDbgLvlImportant, "###### COULD NOT SAVE PRESS COUNTERS\n");
  }
}

// Filled by Notify on the event thread and drained by ProcessButton through CBufGet; both sides
// hold mRingLock.
void CButtonTest::CBufPut(unsigned long key) {
  std::lock_guard<std::mutex> g(mRingLock);
  if (mRingCount == kRingSize) {  // full: the oldest goes, the ten newest stay
    mRingRead = (mRingRead + 1) % kRingSize;
    --mRingCount;
  }
  mRing[mRingWrite] = key;
  mRingWrite = (mRingWrite + 1) % kRingSize;
  ++mRingCount;
}

// Returns false and leaves *key untouched when empty, so after a pass the key last taken stays in
// mCurrentKey for the loop's end checks.
bool CButtonTest::CBufGet(unsigned long* key) {
  std::lock_guard<std::mutex> g(mRingLock);
  if (mRingCount == 0) return false;
  *key = mRing[mRingRead];
  mRingRead = (mRingRead + 1) % kRingSize;
  --mRingCount;
  return true;
}

bool CButtonTest::CheckTime() {
  // The time since mAbStart is cut into 33333-microsecond units: 300000 microseconds gives 9, past
  // the limit of 7, so the reset fires; mNextReport limits the log to one line per unit reached.
  const uint64_t now = mProto.kernel.GetElapsedTimeAsUSecs();
  const uint64_t elapsed = now > mAbStart ? now - mAbStart : mAbStart - now;
  const int units = static_cast<int>(elapsed / 33333);
  if (units >= mNextReport) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "*******Seconds passed: %d\r\n", units);
    ++mNextReport;
  }
  if (units > 7) {
    mNextReport = 0;
    return true;
  }
  return false;
}

// Saves the counters before powering off, so the presses counted so far are kept.
void CButtonTest::PowerOffFromKeys() {
  SaveCounters();
  mProto.PowerOff();
}

tEventStatus CButtonTest::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "ButtonTest.cpp", "Notify", 105);
  const tEventType type = msg.GetEventType();
  mProto.debug.DebugOut(kDbgLvlVerbose, "CButtonTest --- Event Type = 0x%x, ", static_cast<unsigned>(type));
  mProto.lastEventType = static_cast<uint32_t>(type);
  if (type != kButtonStateChanged) return kEventStatusOK;  // only button events carry keys
  std::lock_guard<std::mutex> hold(mDrawLock);             // the loop's turn and this event, one at a time
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  mProto.buttonState = static_cast<uint32_t>(data.buttonState);
  mProto.buttonTransition = static_cast<uint32_t>(data.buttonTransition);
  mProto.debug.DebugOut(kDbgLvlVerbose, "CButtonTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(data.buttonState), static_cast<unsigned>(data.buttonTransition));
  // pressed holds only the keys that went down in this event; a release gives 0.
  const unsigned long pressed = data.buttonState & data.buttonTransition;
  // On the multiple-buttons screen only two things remain: 0x100 or 0x10000 ends the test unless
  // the debounce Test returns true, and both volume keys together power off.
  if (mMultiButton) {
    if ((pressed & 0x10100) != 0) {
      mProto.debug.DebugOut(kDbgLvlVerbose, "kButtonTerminateTest detected!\n");
      if (!mProto.debounce->Test()) mTerminate = true;
    } else if ((pressed & 0xc000) == 0xc000) {
      PowerOffFromKeys();
    }
    return kEventStatusOK;
  }
  // A first press, or any release, is a normal key: it is queued (a release's 0 included, which
  // the loop skips), and any A+B hold stops.
  if (mLastButtonData == 0 || pressed == 0) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "lastButtonData 0x%lx\n", mLastButtonData);
    mProto.debug.DebugOut(kDbgLvlVerbose, "data_.buttonState & data_.buttonTransition 0x%lx\n", pressed);
    mLastButtonData = pressed;
    CBufPut(pressed);
    mAbHeld = false;
    mNextReport = 1;
    return kEventStatusOK;
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "multiButtonPress detected \n");
  // A second press before any release lands here; both joins it with the earlier one, so A then B
  // gives 0x30.
  const unsigned long both = mLastButtonData | pressed;
  // In hwqa mode only A+B starts the hold timer; any other pair ends a hold, and the new press is
  // still queued.
  if (hwqaMode_) {
    if (both == 0x30) {
      mAbHeld = true;
      mAbStart = mProto.kernel.GetElapsedTimeAsUSecs();
      mProto.debug.DebugOut(kDbgLvlVerbose, "*************START A+B****************\r\n");
    } else {
      mAbHeld = false;
      mProto.debug.DebugOut(kDbgLvlVerbose, "*************END A+B****************\r\n");
    }
    mLastButtonData = pressed;
    CBufPut(pressed);
    return kEventStatusOK;
  }
  {
    // Otherwise the test switches to the multiple-buttons screen until the next Activate: queued
    // keys are dropped so the loop counts nothing more, and the standard font is loaded for the
    // message.
    std::lock_guard<std::mutex> g(mRingLock);
    mRingCount = mRingWrite = mRingRead = 0;
  }
  mCurrentKey = 0;
  mMultiButton = true;
  mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
  mProto.font.GetFontMetrics(&mProto.metrics);
  mProto.ClearDisplay();
  int x = 0, y = 7 * mProto.LineHeight();
  mProto.font.SetFontColor(kButtonWhite);
  mProto.font.DrawString("Multiple buttons pressed simultaneously!", x, y, &mProto.surface, 0);
  x = 0;
  y = (gScreenSize == 1 ? 13 : 14) * mProto.LineHeight();
  mProto.font.SetFontColor(kButtonInstruction);
  mProto.font.DrawString("Press <Home> to return to MAIN MENU", x, y, &mProto.surface, 0);
  mProto.Invalidate();
  return kEventStatusOK;
}

bool CButtonTest::CountKey(unsigned long key) {
  const KeyRow* k = Lookup(key);
  if (k == nullptr) return false;
  const int row = gScreenSize == 1 ? k->rowClass1 : k->rowOther;
  mPressedKeys |= k->flag;
  AddCounter(row - 2);
  SaveCounters();
  Glib::ustring name(k->name);
  gUtil->DisplayLine(mProto.font, mProto.surface, name, row, 0xff000000, kButtonWhite, 1);
  DrawCounted(row, k->name, mCounters[row - 2]);
  mProto.Invalidate();
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "ButtonTest.cpp", "ProcessButton", 470);
  mProto.debug.DebugOut(kDbgLvlVerbose, "Button %s pressed \n", k->name);
  return true;
}

// Each pass takes at most one key under mDrawLock, so Notify's multiple-buttons screen is not
// drawn while the loop draws.
int CButtonTest::ProcessButton() {
  pxos::System(kBrightness);
  const unsigned long complete = CompleteMask();
  for (;;) {
    mProto.kernel.TaskSleep(1);
    std::lock_guard<std::mutex> g(mDrawLock);
    if (mTerminate) break;
    // Complete when every key of the class was seen; a key of the other class (A on a
    // class-2 board) must not keep the test from ever ending.
    const bool allSeen = (mPressedKeys & complete) == complete;
    // After all keys are seen, the next key taken (kept in mCurrentKey, since a passed test skips
    // the reset at the end of the pass) ends the test if it is 0x100, or 0x10000 when the mask is
    // 0x1C00F.
    if (allSeen && (mCurrentKey == 0x100 || (complete == 0x1C00F && mCurrentKey == 0x10000))) break;
    // Both volume keys in one event after a pass save the counts, whiten the screen and try sync
    // and poweroff; a failed sync ends the test, while a failed poweroff only logs and the loop
    // goes on.
    if (allSeen && mCurrentKey == 0xc000) {
      SaveCounters();
      CUtil::MakeSolidColor(mProto.surface.width, mProto.surface.height, mProto.surface.pitch, mProto.surface.buffer,
                            0xffffffff, 0);
      mProto.Invalidate();
      if (pxos::System("sync") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
        break;
      }
      if (pxos::System("poweroff") != 0) mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
      mCurrentKey = 0;
    }
    // In hwqa mode an A+B hold that passes CheckTime zeroes and saves all counters; the menu is
    // redrawn only if the multiple-buttons screen is not showing.
    if (hwqaMode_ && mAbHeld && CheckTime()) {
      mAbHeld = false;
      mProto.debug.DebugOut(kDbgLvlVerbose, "*************RESET COUNTERS****************\r\n");
      for (int& c : mCounters) c = 0;
      SaveCounters();
      if (!mMultiButton) {
        DisplayMenu();
        mProto.Invalidate();
      }
    }
    // An empty ring, a release, or a test already passed leaves nothing to count.
    if (!CBufGet(&mCurrentKey) || mCurrentKey == 0 || mPassed) continue;
    CountKey(mCurrentKey);
    // The key that completes the mask shows the result screen once; mPassed then stops all
    // counting.
    if ((mPressedKeys & complete) == complete) {
      DisplayTestResult(true);
      mPassed = true;
    }
    mCurrentKey = 0;
  }
  {
    // Until Deactivate the event thread may save too (a power-off from the keys, under this
    // lock): one save of the shadow at a time. Deactivate stays outside: it waits out a Notify
    // that may be waiting for this lock.
    std::lock_guard<std::mutex> g(mDrawLock);
    SaveCounters();
  }
  Deactivate();
  return 0;
}

// Only unregisters; ProcessButton has already saved the counters.
void CButtonTest::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "ButtonTest.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
}
