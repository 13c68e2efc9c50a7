// The device clock for titles and the script plug-in: reading it, setting it (done on the
// main loop by a one-shot system screen) and who set it.
#pragma once
#include <sys/time.h>

#include <SparvoBase/AppInterface.h>
#include <SparvoBase/SparvoBaseExport.h>
#include <SparvoJSON/System.h>
#include "Plovix/Tessel/TesselTypes.h"

class SPARVOBASE_API RTC {
 public:
  // Seconds since 1970-01-01 00:00 UTC; a value set but not yet applied answers at once.
  static int GetSeconds();
  // Always 0.
  static int GetTimeStruct(timeval& tv);
  // 0, 0x10001001 when a pending value has no local time, else the kernel service's result.
  static int GetDateStruct(Plovix::Tessel::current_time& t);
  // The "RTCAccuracy" number of settings.cfg (0 when absent); Set stores it: 1, or 0 on failure.
  static int GetRTCAccuracy();
  static int SetRTCAccuracy(tRTCAccuracy value);
  // Keeps `seconds` as pending and has the clock screen set the clock at the next turn;
  // always 1, without waiting.
  static int SetRTC(long seconds);
};

// The clock screen: sets the system and hardware clocks, writes a time-sync record in every
// player's usage log, marks the clock as set by the user, and pops itself at its first update.
class SPARVOBASE_API CRTCState : public CAppInterface {
 public:
  // Pushed by RTC::SetRTC; nothing else needs it.
  explicit CRTCState(long seconds);
  ~CRTCState() override;
  void Enter() override;
  void Update() override;
  void Exit() override;

 private:
  int32_t mSeconds;
};
