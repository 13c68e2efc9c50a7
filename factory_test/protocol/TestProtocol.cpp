// The shared test protocol: screen set-up, event storing, power-off and the end message.
#include "protocol/TestProtocol.h"

#include "Plovix/Tessel/ButtonMPI.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "protocol/TollgateEventMsg.h"
#include "pxos/CommandRunner.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Implements the helpers every test and the button loop call. PrepareScreen must run first: it
// fills the surface that ClearDisplay and PowerOff paint, and loads the font whose metrics give
// the line height. StoreEvent runs on the event thread and writes only atomics, which the main
// thread drains through TakePending. PowerOff paints white and runs sync before poweroff.
// PostEndOfTest posts the fixed end-of-test message.
const unsigned char kLayerAlpha = 50;
const int kPixelFormat32 = 3;
}  // namespace

CTestProtocol::CTestProtocol(void* handle, Cdebounce* shared)
    : debug(0x400),
      displayHandle(handle),
      debounce(shared),
      alpha(kLayerAlpha),
      surface(),
      metrics(),
      lastEventType(0),
      buttonState(0),
      buttonTransition(0),
      pending(0),
      resultShown(false) {
  debug.SetDebugLevel(kDbgLvlVerbose);
}

bool CTestProtocol::PrepareScreen(int fontSize) {
  unsigned char* pixels = display.GetBuffer(displayHandle);
  const int pitch = display.GetPitch(displayHandle);
  display.SetAlpha(displayHandle, alpha, true);
  surface.width = gWidth;
  surface.height = gHeight;
  surface.pitch = pitch;
  surface.buffer = pixels;
  surface.format = kPixelFormat32;
  // On this failure no font is loaded and the screen is not cleared, though the surface fields are
  // already set.
  if (pixels == nullptr) {
    debug.DebugOut(kDbgLvlImportant, "Error! The display layer has no pixels\n");
    return false;
  }
  font.LoadFont("Verdana.ttf", static_cast<unsigned char>(fontSize));
  font.SetFontAttr(font.GetFontAttr());
  font.GetFontMetrics(&metrics);
  ClearDisplay();
  return true;
}

void CTestProtocol::ClearDisplay() {
  CUtil::MakeSolidColor(surface.width, surface.height, surface.pitch, surface.buffer, 0xff000000, 0);
  Invalidate();
}

void CTestProtocol::FullBacklight() {
  display.SetBrightness(0, 0);
  display.SetContrast(0, 64);
  // Only the low 8 bits are passed on: 511 (0x1FF) becomes 0xFF.
  const int max = gSysConfig != nullptr ? gSysConfig->GetBacklightMax() : 511;
  display.SetBacklight(0, static_cast<signed char>(max & 0xff));
}

void CTestProtocol::Invalidate() { display.Invalidate(0, nullptr); }

void CTestProtocol::StoreEvent(const IEventMessage& msg, bool keepHeld) {
  const tEventType type = msg.GetEventType();
  lastEventType = static_cast<uint32_t>(type);
  // Only button events carry keys: a factory or sensor message read as one would invent them.
  if (type != kButtonStateChanged) return;
  const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
  const uint32_t state = static_cast<uint32_t>(data.buttonState);
  const uint32_t transition = static_cast<uint32_t>(data.buttonTransition);
  buttonState = state;
  buttonTransition = transition;
  // A key counts as pressed when it is down now and changed in this event: state 0xc000 with
  // transition 0x4000 presses 0x4000.
  const uint32_t pressed = state & transition;
  if (pressed == 0) return;  // a release presses nothing
  // With keepHeld, the whole held set becomes pending, so pressing Vol-Up while Vol-Down is held
  // yields 0xc000, the power-off combination. A newer press overwrites one not yet taken.
  pending = keepHeld ? state : pressed;
}

void CTestProtocol::PowerOff() {
  CUtil::MakeSolidColor(surface.width, surface.height, surface.pitch, surface.buffer, 0xffffffff, 0);
  Invalidate();
  // Filesystems are synced before power is cut; if sync fails, poweroff is not attempted.
  if (pxos::System("sync") != 0) {
    debug.DebugOut(kDbgLvlImportant, "Error! Unable to run sync command\n");
    return;
  }
  if (pxos::System("poweroff") != 0) debug.DebugOut(kDbgLvlImportant, "Error! Unable to shutdown system\n");
}

void CTestProtocol::PostEndOfTest(const char* trace) {
  CTollgateEventMsg message;
  CEventMPI poster;
  poster.PostEvent(message, 1, nullptr);
  debug.DebugOut(kDbgLvlVerbose, "%s", trace);
}
