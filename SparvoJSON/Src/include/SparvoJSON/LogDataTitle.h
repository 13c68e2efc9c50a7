// Usage-log records of a title: navigation, help, title and activity, levels, rewards, hints.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CNavAreaStart : public CLogData {
 public:
  explicit CNavAreaStart(char const* area);
  ~CNavAreaStart() override;
};

class SPARVOJSON_API CNavAreaExit : public CLogData {
 public:
  CNavAreaExit();
  ~CNavAreaExit() override;
};

class SPARVOJSON_API CHelpRequest : public CLogData {
 public:
  explicit CHelpRequest(char const* topic);
  ~CHelpRequest() override;
};

class SPARVOJSON_API CTitleStart : public CLogData {
 public:
  CTitleStart(unsigned long number, char const* text1, char const* text2, unsigned char code);
  ~CTitleStart() override;
};

class SPARVOJSON_API CTitleExit : public CLogData {
 public:
  enum tReason {
    kReasonUnknown = 0,
    kReasonUser = 1,
    kReasonIdle = 2,
    kReasonSystem = 3,
  };
  explicit CTitleExit(unsigned char reason);
  ~CTitleExit() override;
};

class SPARVOJSON_API CActivityStart : public CLogData {
 public:
  CActivityStart(char const* text1, char const* text2, char const* text3);
  ~CActivityStart() override;
};

class SPARVOJSON_API CActivityExit : public CLogData {
 public:
  enum tReason {
    kReasonUnknown = 0,
    kReasonComplete = 1,
    kReasonFailed = 2,
    kReasonUser = 3,
    kReasonIdle = 4,
    kReasonSystem = 5,
  };
  CActivityExit(long number, unsigned char reason);
  ~CActivityExit() override;
};

class SPARVOJSON_API CActivityPause : public CLogData {
 public:
  CActivityPause();
  ~CActivityPause() override;
};

class SPARVOJSON_API CActivityUnpause : public CLogData {
 public:
  CActivityUnpause();
  ~CActivityUnpause() override;
};

class SPARVOJSON_API CLevelUp : public CLogData {
 public:
  explicit CLevelUp(char const* level);
  ~CLevelUp() override;
};

class SPARVOJSON_API CLevelDown : public CLogData {
 public:
  explicit CLevelDown(char const* level);
  ~CLevelDown() override;
};

class SPARVOJSON_API CRewardEarned : public CLogData {
 public:
  CRewardEarned(unsigned short number1, unsigned short number2);
  ~CRewardEarned() override;
};

class SPARVOJSON_API CHintRequest : public CLogData {
 public:
  CHintRequest(unsigned long number, char const* text);
  ~CHintRequest() override;
};

}  // namespace Sparvo
}  // namespace LogData
