// The clock screen: applies a clock value on the main loop, then leaves at its first update.
#include <sys/time.h>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/RTC.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataTimeSync.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/System.h>
#include "Plovix/Tessel/KernelMPI.h"
#include "internal/LibraryDebug.h"
#include "internal/RTCPending.h"
#include "pxos/Rtc.h"

using namespace Plovix::Tessel;

// The seconds are narrowed to 32 bits, as SetRTC does with its stored value.
CRTCState::CRTCState(long seconds) : mSeconds(static_cast<int32_t>(seconds)) {}
CRTCState::~CRTCState() {}

// Sets the system time and the daemon clock, clears the pending value, and writes a time-sync
// record to the logs. Then it marks the clock as set by the user. Inactivity is off for the whole
// sequence.
void CRTCState::Enter() {
  CDebugMPI& debug = LibraryDebug();
  debug.DebugOut(kDbgLvlVerbose, "CRTCState::Enter()\n");
  CAppManager* manager = CAppManager::Instance();
  manager->EnableInactivity(false);
  const timeval tv = {static_cast<time_t>(mSeconds), 0};
  // A failure is only logged; the daemon, the logs and the accuracy are still updated.
  if (pxos::SetTimeOfDay(tv) != 0) {
    debug.DebugOut(kDbgLvlCritical, "ERROR: Could not set the date using settimeofday\n");
  }
  // A time before 1970 has no place in the daemon's unsigned field: the daemon control refuses it.
  BaseUtils::Instance()->SetRTCTime(static_cast<unsigned long>(static_cast<long>(mSeconds)));
  // Cleared only after both clocks hold the new time, so readers switch straight from the stored
  // value to the real clock.
  rtcstate::gPendingSeconds = rtcstate::kNothingPending;

  unsigned long now = 0;
  CKernelMPI().GetElapsedAsSec(now);
  CTimeSync sync(now, CTimeSync::kResetCodeSetOnDevice);
  CLogFile* log = CLogFile::Instance();
  const tLoggingProfile selected = log->GetCurrentProfile();
  // Append writes to the current profile, so each of profiles 0, 1 and 2 is selected in turn to
  // get the record. The caller's profile is restored afterwards.
  for (tLoggingProfile slot = 0; slot < 3; ++slot) {
    log->SetCurrentProfile(slot);
    log->Append(sync);
  }
  log->SetCurrentProfile(selected);

  manager->EnableInactivity(true);
  OZM::CSystem().SetRTCAccuracy(kRTC_SetByUser);
}

// Pops itself at its first update, so the screen lasts a single pass of the main loop.
void CRTCState::Update() {
  LibraryDebug().DebugOut(kDbgLvlVerbose, "CRTCState::Update()\n");
  CAppManager::Instance()->PopApp();
}

void CRTCState::Exit() { LibraryDebug().DebugOut(kDbgLvlVerbose, "CRTCState::Exit()\n"); }
