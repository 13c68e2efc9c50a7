// CTimeSync: the record that ties a log's time stamps to the device clock.
#pragma once
#include <SparvoJSON/LogData.h>

class SPARVOJSON_API CTimeSync : public CLogData {
 public:
  enum tResetCode {
    kResetCodeNormal = 0,
    kResetCodeClockDefault = 2,  // the clock showed its reset default (1 Jan 2008, 01:00-01:02)
    kResetCodeSetByHost = 3,     // just set by the host over USB
    kResetCodeSetOnDevice = 4,   // just set on the device
  };
  // Type 1: the clock in calendar seconds and how it was last set.
  CTimeSync(unsigned long clockSeconds, tResetCode code);
  ~CTimeSync() override;
};
