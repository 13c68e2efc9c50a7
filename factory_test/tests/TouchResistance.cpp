// CTouchResistance stand-in: its screen and the protocol's button loop.
#include "tests/TouchResistance.h"

#include "globals/Globals.h"

using namespace Plovix::Tessel;

namespace {
// The two event types this listener takes; the count of 2 passed to IEventListener below must
// match this array's length.
const unsigned long kHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
}  // namespace

CTouchResistance::CTouchResistance(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kHandledTypes, 2), proto_(displayHandle, debounce) {}

// Unregistering here as well means a test destroyed without Deactivate does not stay on the event
// list.
CTouchResistance::~CTouchResistance() { proto_.events.UnregisterEventListener(this); }

int CTouchResistance::Activate() {
  proto_.PrepareScreen(kFontSize);
  DisplayMenu();
  // Registered only after the screen is prepared and drawn; RunButtonLoop then works from the
  // events that Notify stores into proto_.
  proto_.events.RegisterEventListener(this, 0);
  return proto_.RunButtonLoop(*this);
}

void CTouchResistance::DisplayMenu() {
  int x = 0, y = 0;
  proto_.font.SetFontColor(0xffffffff);
  proto_.font.DrawString("CTouchResistance", x, y, &proto_.surface);
  proto_.Invalidate();
}

void CTouchResistance::Deactivate() {
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus CTouchResistance::Notify(const IEventMessage& msg) {
  // Notify does no work of its own: proto_ keeps the event for the button loop to handle.
  proto_.StoreEvent(msg);
  return kEventStatusOK;
}
