// PX.Logging: the 34 usage-log event classes (script objects holding one record each) and
// PX.Logging.CLogFile, which selects the player's log and appends events to it.
#pragma once
#include <cstdint>

#include <SparvoJSON/LogData.h>
#include "PluginInterface.h"

// The native side of every event object: the mark and the record it owns.
class PX_Logging_BaseType {
 public:
  static const uint32_t kMark = 0xdeadbeef;
  explicit PX_Logging_BaseType(CLogData* record);
  virtual ~PX_Logging_BaseType();
  PX_Logging_BaseType(const PX_Logging_BaseType&) = delete;
  PX_Logging_BaseType& operator=(const PX_Logging_BaseType&) = delete;

  // True only for a live event object of this plug-in: any other native pointer is left unread.
  static bool IsLiveEvent(const void* native);

  uint32_t mMark;
  CLogData* mRecord;
};

// Hooks of event class N (registration order of the event classes, 0 to 33).
template <int N>
void EventConstructor(FnInfo* fn);
template <int N>
void EventDestructor(FnInfo* fn);
const int kEventClassCount = 34;

// __resolve of the three event classes with constants.
void ActivityExitResolve(FnInfo* fn);
void TitleExitResolve(FnInfo* fn);
void UserLogOutResolve(FnInfo* fn);

class PX_Logging_CLogFile {
 public:
  static void SetCurrentProfile(FnInfo* fn);
  static void IsProfileSet(FnInfo* fn);
  static void Append(FnInfo* fn);
  static void __resolve(FnInfo* fn);
};
