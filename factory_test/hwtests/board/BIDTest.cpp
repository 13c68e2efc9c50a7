// The board identity screen: the current BID from the tool, and the four values to store.
#include "hwtests/board/BIDTest.h"

#include <cstdio>
#include <string>

#include "globals/Globals.h"
#include "hwtests/ResultLine.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Button and tollgate events; the 2 passed to IEventListener is this array's length.
const unsigned long kBIDTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
const char kBIDButtonTerminateTest_Name[] = "<Home>";
const char kBidFile[] = "/tmp/bid";
const unsigned long kBIDWhite = 0xFFFFFFFF, kBIDBlack = 0xFF000000;

// One option: the exact key mask that picks it, the value given to mfgdata, and its menu line.
struct Bid {
  unsigned long key;
  int value;
  const char* line;
};
const Bid kBids[] = {
    {0x1, 800, "<Up>           1024x600 Zuk Alpha    (BID=0x320/800)"},
    {0x2, 801, "<Down>       800x480  Zuk Alpha    (BID=0x321/801)"},
    {0x8, 802, "<Left>         1024x600 Zuk Beta      (BID=0x322/802)"},
    {0x4, 803, "<Right>       800x480   Zuk Beta      (BID=0x323/803)"},
};
}  // namespace

CBIDTest::CBIDTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kBIDTestHandledTypes, 2), mProto(displayHandle, debounce) {}

CBIDTest::~CBIDTest() { mProto.events.UnregisterEventListener(this); }

// Volume goes to maximum only when gUtil exists; the menu, which also reads the current BID, is
// drawn before events are registered, and pending input is cleared just before the loop.
int CBIDTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating Test\n");
  if (gUtil != nullptr) gUtil->SetVolumeToMax(mAudio);
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.PrepareScreen(kFontSize);
  DisplayBIDMenu();
  mProto.Invalidate();
  mProto.events.RegisterEventListener(this, 0);
  mProto.pending = 0;
  return ProcessButton();
}

// Unregisters before muting with pxd-ctrl and posting the end of test.
void CBIDTest::Deactivate() {
  mProto.events.UnregisterEventListener(this);
  mProto.debug.DebugOut(kDbgLvlVerbose, "\n\nBID Test Exit: mute audio, ....");
  pxos::System("pxd-ctrl set volume 0");
  mProto.PostEndOfTest();
}

// Every event is stored; the loop reads the keys back through TakePending.
tEventStatus CBIDTest::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "BIDTest.cpp", "Notify", 96);
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "ButtonState: 0x%x, ButtonTransition: 0x%x\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition));
  return kEventStatusOK;
}

int CBIDTest::ProcessButton() {
  // Polls once per TaskSleep(1); a mask of 0 means no new key.
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const unsigned long keys = mProto.TakePending();
    if (keys == 0) continue;
    // Either of these masks ends the test and returns 0.
    if (keys == 0x100 || keys == 0x10000) {
      Deactivate();
      return 0;
    }
    // This mask whitens the screen, then runs sync and poweroff: a failed sync keeps the test
    // running, a failed poweroff leaves it, and after a poweroff that reports success the loop
    // keeps polling.
    if (keys == 0xC000) {
      tFontSurf& s = mProto.surface;
      CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, kBIDWhite, 0);
      mProto.Invalidate();
      if (pxos::System("sync") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
        continue;
      }
      if (pxos::System("poweroff") != 0) {
        mProto.debug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
        Deactivate();
        return 0;
      }
      continue;
    }
    // Any other mask goes to SetBID, which ignores masks not in kBids.
    SetBID(keys);
  }
}

void CBIDTest::DisplayBIDMenu() {
  const int h = mProto.LineHeight();
  auto draw = [&](const char* text, int line, unsigned long color) {
    mProto.font.SetFontColor(color);
    int x = 0, y = line * h;
    mProto.font.DrawString(text, x, y, &mProto.surface);
  };
  draw("Set Display Size (BoardID)", 0, kBIDWhite);
  for (int i = 0; i < 4; ++i) draw(kBids[i].line, 4 + i, kBIDWhite);
  const Glib::ustring home = Glib::ustring("Press ") + kBIDButtonTerminateTest_Name + " to return to MAIN MENU";
  // The <Home> line sits on row 13 when gScreenSize is 1 and on row 14 otherwise.
  draw(home.c_str(), gScreenSize == 1 ? 13 : 14, 0xFF44CC00);
  // The BID is drawn last, on row 2 in DisplayLine's green, and the colour is then reset to white
  // for later drawing.
  DisplayBID();
  mProto.font.SetFontColor(kBIDWhite);
}

void CBIDTest::DisplayBID() {
  // The tool's output is redirected into kBidFile, which ReadResultLine then reads back.
  pxos::System("mfgdata get bid > /tmp/bid");
  std::string line;
  if (!ReadResultLine(kBidFile, 42, line, mProto.debug)) return;  // the previous value stays
  DisplayLine("Current BID: " + line, 2, 0xFF00FF00);
}

void CBIDTest::SetBID(unsigned long keys) {
  for (const Bid& b : kBids) {
    // Keys must equal a table mask: 0x8 sends "mfgdata set bid 802", while 0x3 matches nothing and
    // nothing is stored.
    if (b.key != keys) continue;
    char command[48];
    snprintf(command, sizeof(command), "mfgdata set bid %d\n", b.value);
    pxos::System(command);
    // Reads the BID back from the tool, so the screen shows the tool's current value rather than
    // the one requested.
    DisplayBID();
    return;
  }
}

void CBIDTest::DisplayLine(Glib::ustring text, int line, unsigned long color) {
  const int h = mProto.LineHeight();
  tFontSurf& s = mProto.surface;
  const int last = (line + 2) * h < s.height ? (line + 2) * h : s.height;
  CUtil::MakeSolidColor(s.width, last, s.pitch, s.buffer, kBIDBlack, line * h);
  mProto.font.SetFontColor(color);
  int x = 0, y = line * h;
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n", text.c_str());
  mProto.Invalidate();
}

// Clears one line's band as DisplayLine does, but does not call Invalidate.
void CBIDTest::EraseLine(int line) {
  const int h = mProto.LineHeight();
  tFontSurf& s = mProto.surface;
  const int last = (line + 1) * h < s.height ? (line + 1) * h : s.height;
  CUtil::MakeSolidColor(s.width, last, s.pitch, s.buffer, kBIDBlack, line * h);
}

void CBIDTest::ClearDisplay() { mProto.ClearDisplay(); }
