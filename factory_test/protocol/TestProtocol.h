// CTestProtocol: the part every factory test shares, held by value in each test class (tests
// have no common base; each derives from IEventListener alone). It owns the SDK objects, the
// screen and font set-up, the pending combination written on the event thread, the button
// loop with Home/Menu and the power-off gesture, and the end-of-test message.
#pragma once
#include <atomic>
#include <cstdint>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/FontMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "protocol/Debounce.h"
#include "protocol/TollgateEvents.h"

class CTestProtocol {
 public:
  CTestProtocol(void* displayHandle, Cdebounce* debounce);
  CTestProtocol(const CTestProtocol&) = delete;
  CTestProtocol& operator=(const CTestProtocol&) = delete;

  // The surface at 50 % alpha, "Verdana.ttf" at `fontSize` with its metrics, a black screen.
  // False when the layer has no pixels (nothing is drawn then).
  bool PrepareScreen(int fontSize);
  void ClearDisplay();  // opaque black, invalidated
  // Brightness 0, contrast 64 and the configuration's maximum backlight (511 without one).
  void FullBacklight();
  void Invalidate();
  int LineHeight() const { return metrics.height; }

  // On the event thread: the event's type and, for a button event only, its state,
  // transition and the keys it pressed (with keepHeld, every key held when one went down).
  // Releases and other events leave the pending combination alone.
  void StoreEvent(const Plovix::Tessel::IEventMessage& msg, bool keepHeld = false);
  // On the main thread: the pending combination, cleared as it is taken (0 for none).
  unsigned long TakePending() { return pending.exchange(0); }

  // White screen, "sync", then "poweroff"; failures are traced and the caller goes on.
  void PowerOff();
  // Posts the end-of-test message on an event service of its own and traces `trace`.
  void PostEndOfTest(const char* trace = "Test Complete Event posted \n");

  // The button loop: every `turnMs` the pending combination is acted on. On the result
  // screen Home or Menu shows the test's own screen again; else they end the test
  // (test.Deactivate()). Vol-Up + Vol-Down powers off; any other combination goes to
  // test.OnButtons(combination). Returns 0 when the test ended.
  template <class Test>
  int RunButtonLoop(Test& test, unsigned long turnMs = 1);

  Plovix::Tessel::CDebugMPI debug;
  Plovix::Tessel::CEventMPI events;
  Plovix::Tessel::CKernelMPI kernel;
  Plovix::Tessel::CDisplayMPI display;
  Plovix::Tessel::CFontMPI font;
  void* displayHandle;  // not owned
  Cdebounce* debounce;  // not owned
  unsigned char alpha;
  Plovix::Tessel::tFontSurf surface;
  Plovix::Tessel::tFontMetrics metrics;
  std::atomic<uint32_t> lastEventType;
  std::atomic<uint32_t> buttonState;
  std::atomic<uint32_t> buttonTransition;
  std::atomic<uint32_t> pending;
  std::atomic<bool> resultShown;
};

template <class Test>
int CTestProtocol::RunButtonLoop(Test& test, unsigned long turnMs) {
  for (;;) {
    kernel.TaskSleep(turnMs);
    const unsigned long keys = TakePending();
    if (keys == 0) continue;
    if (keys == kTollgatePowerOff) {
      PowerOff();
    } else if (keys == kTollgateHome || keys == kTollgateMenu) {
      if (resultShown) {
        ClearDisplay();
        test.DisplayMenu();
        resultShown = false;
      } else {
        debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "Home pressed: test ends\n");
        test.Deactivate();
        return 0;
      }
    } else if (!resultShown) {
      test.OnButtons(keys);
    }
  }
}
