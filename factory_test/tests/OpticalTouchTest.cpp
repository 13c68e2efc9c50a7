// COpticalTouchTest stand-in: its screen and the protocol's button loop.
#include "tests/OpticalTouchTest.h"

#include "globals/Globals.h"

using namespace Plovix::Tessel;

namespace {
// Gives the optical touch test a named screen run by the shared protocol. Activate sets up the
// screen, draws the name, then registers for button and Tollgate events and blocks in the button
// loop. Notify hands each event to StoreEvent for that loop. Home or Menu calls Deactivate, which
// unregisters before posting the end-of-test message, and Activate returns 0.
const unsigned long kHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
}  // namespace

COpticalTouchTest::COpticalTouchTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kHandledTypes, 2), proto_(displayHandle, debounce) {}

COpticalTouchTest::~COpticalTouchTest() { proto_.events.UnregisterEventListener(this); }

int COpticalTouchTest::Activate() {
  proto_.PrepareScreen(kFontSize);
  DisplayMenu();
  // Listening starts only after the name is drawn.
  proto_.events.RegisterEventListener(this, 0);
  return proto_.RunButtonLoop(*this);
}

void COpticalTouchTest::DisplayMenu() {
  int x = 0, y = 0;
  proto_.font.SetFontColor(0xffffffff);
  proto_.font.DrawString("COpticalTouchTest", x, y, &proto_.surface);
  proto_.Invalidate();
}

void COpticalTouchTest::Deactivate() {
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus COpticalTouchTest::Notify(const IEventMessage& msg) {
  proto_.StoreEvent(msg);
  return kEventStatusOK;
}
