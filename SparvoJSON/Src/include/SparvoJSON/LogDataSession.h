// Usage-log records of the system: players, log-in and log-out, battery, diagnostics, badges.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CNewUser : public CLogData {
 public:
  // Type 2: the new ID of the slot's profile.
  explicit CNewUser(unsigned long userId);
  ~CNewUser() override;
};

class SPARVOJSON_API CUserLogIn : public CLogData {
 public:
  // Type 3, no payload.
  CUserLogIn();
  ~CUserLogIn() override;
};

class SPARVOJSON_API CUserLogOut : public CLogData {
 public:
  enum tCause {
    kCauseUnknown = 0,
    kCauseNormalLogOut = 1,
    kCauseNormalShutdown = 2,
    kCauseIdleShutdown = 3,
    kCauseLowBatteryShutdown = 4,
    kCauseReboot = 5,
    kCauseUsbAttach = 6,
  };
  // Type 4: the cause.
  explicit CUserLogOut(unsigned char cause);
  ~CUserLogOut() override;
};

class SPARVOJSON_API CLowBatteryWarning : public CLogData {
 public:
  // Type 24, no payload.
  CLowBatteryWarning();
  ~CLowBatteryWarning() override;
};

class SPARVOJSON_API CDebugInfo : public CLogData {
 public:
  // Type 25: a code and a text.
  CDebugInfo(unsigned short code, char const* text);
  ~CDebugInfo() override;
};

class SPARVOJSON_API CCriticalError : public CLogData {
 public:
  // Type 26: the assertion message.
  explicit CCriticalError(char const* text);
  ~CCriticalError() override;
};

class SPARVOJSON_API CAchievementEarned : public CLogData {
 public:
  // Type 27: the low 16 bits of the badge number.
  explicit CAchievementEarned(unsigned short badgeId);
  ~CAchievementEarned() override;
};

}  // namespace Sparvo
}  // namespace LogData
