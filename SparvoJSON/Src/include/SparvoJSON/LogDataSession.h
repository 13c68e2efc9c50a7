// Usage-log records of the system: players, log-in and log-out, battery, diagnostics, badges.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CNewUser : public CLogData {
 public:
  explicit CNewUser(unsigned long userId);
  ~CNewUser() override;
};

class SPARVOJSON_API CUserLogIn : public CLogData {
 public:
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
  explicit CUserLogOut(unsigned char cause);
  ~CUserLogOut() override;
};

class SPARVOJSON_API CLowBatteryWarning : public CLogData {
 public:
  CLowBatteryWarning();
  ~CLowBatteryWarning() override;
};

class SPARVOJSON_API CDebugInfo : public CLogData {
 public:
  CDebugInfo(unsigned short code, char const* text);
  ~CDebugInfo() override;
};

class SPARVOJSON_API CCriticalError : public CLogData {
 public:
  explicit CCriticalError(char const* text);
  ~CCriticalError() override;
};

class SPARVOJSON_API CAchievementEarned : public CLogData {
 public:
  explicit CAchievementEarned(unsigned short badgeId);
  ~CAchievementEarned() override;
};

}  // namespace Sparvo
}  // namespace LogData
