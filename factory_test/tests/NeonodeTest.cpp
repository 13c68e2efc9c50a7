// CNeonodeTest stand-in: its screen and the protocol's button loop.
#include "tests/NeonodeTest.h"

#include "globals/Globals.h"

using namespace Plovix::Tessel;

namespace {
// Shows the test's name and waits on the shared protocol. Activate prepares the screen, draws the
// name, registers for button and Tollgate events, then blocks in the button loop until Home or
// Menu ends the test. Notify only stores each event for that loop. Deactivate unregisters and
// posts the end-of-test message.
const unsigned long kHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
}  // namespace

CNeonodeTest::CNeonodeTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kHandledTypes, 2), proto_(displayHandle, debounce) {}

CNeonodeTest::~CNeonodeTest() { proto_.events.UnregisterEventListener(this); }

int CNeonodeTest::Activate() {
  proto_.PrepareScreen(kFontSize);
  DisplayMenu();
  // Registration follows the first draw, so presses made before the screen is shown are not seen.
  proto_.events.RegisterEventListener(this, 0);
  return proto_.RunButtonLoop(*this);
}

void CNeonodeTest::DisplayMenu() {
  int x = 0, y = 0;
  proto_.font.SetFontColor(0xffffffff);
  proto_.font.DrawString("CNeonodeTest", x, y, &proto_.surface);
  proto_.Invalidate();
}

void CNeonodeTest::Deactivate() {
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus CNeonodeTest::Notify(const IEventMessage& msg) {
  proto_.StoreEvent(msg);
  return kEventStatusOK;
}
