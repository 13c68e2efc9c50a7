// CTSCal stand-in: its screen and the protocol's button loop.
#include "tests/TSCal.h"

#include "globals/Globals.h"

using namespace Plovix::Tessel;

namespace {
// Puts up the calibration test's named screen and runs the shared button loop. Activate draws the
// name, registers for button and Tollgate events, and blocks until Home or Menu. Notify stores
// each event for that loop. Deactivate stops listening and posts the end-of-test message; Activate
// then returns 0.
const unsigned long kHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
}  // namespace

CTSCal::CTSCal(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kHandledTypes, 2), proto_(displayHandle, debounce) {}

CTSCal::~CTSCal() { proto_.events.UnregisterEventListener(this); }

int CTSCal::Activate() {
  proto_.PrepareScreen(kFontSize);
  DisplayMenu();
  proto_.events.RegisterEventListener(this, 0);
  // Blocks here; OnButtons is empty, so only Home, Menu and power-off act.
  return proto_.RunButtonLoop(*this);
}

void CTSCal::DisplayMenu() {
  int x = 0, y = 0;
  proto_.font.SetFontColor(0xffffffff);
  proto_.font.DrawString("CTSCal", x, y, &proto_.surface);
  proto_.Invalidate();
}

void CTSCal::Deactivate() {
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus CTSCal::Notify(const IEventMessage& msg) {
  proto_.StoreEvent(msg);
  return kEventStatusOK;
}
