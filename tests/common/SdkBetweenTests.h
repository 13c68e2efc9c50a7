// Resets of the SDK stand-in's and the OS seam's process-wide records between the tests of a
// whole run (pxtest::BetweenTests): each program calls those of the services it links.
#pragma once
#include <cstdlib>

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "pxos/host/CommandControl.h"

namespace pxtest {

// The debug capture, the master level as the process started with it, the clock's own pace.
inline void ResetDebugAndClock() {
  const char* level = std::getenv("PX_DEBUG_LEVEL");
  Plovix::Tessel::CDebugMPI(0).SetMasterDebugLevel(level != nullptr ? Plovix::Tessel::tDebugLevel(std::atoi(level))
                                                                    : Plovix::Tessel::kDbgLvlVerbose);
  Plovix::Tessel::Host::UnfreezeClock();
  Plovix::Tessel::Host::ClearCapturedDebug();
  Plovix::Tessel::Host::ClearCapturedAsserts();
}

// The command runner's record and its count of unanswered commands (its fakes stay). A whole
// run's end therefore checks that count for its last test only; each test's own process, as
// ctest runs it, checks it for that test.
inline void ResetCommandRecord() { pxos::commands::ClearRecorded(); }

}  // namespace pxtest
