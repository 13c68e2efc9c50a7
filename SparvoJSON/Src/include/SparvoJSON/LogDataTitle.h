// Usage-log records of a title: navigation, help, title and activity, levels, rewards, hints.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CNavAreaStart : public CLogData {
 public:
  // Type 5: the area's name.
  explicit CNavAreaStart(char const* area);
  ~CNavAreaStart() override;
};

class SPARVOJSON_API CNavAreaExit : public CLogData {
 public:
  // Type 6, no payload.
  CNavAreaExit();
  ~CNavAreaExit() override;
};

class SPARVOJSON_API CHelpRequest : public CLogData {
 public:
  // Type 7: the topic.
  explicit CHelpRequest(char const* topic);
  ~CHelpRequest() override;
};

class SPARVOJSON_API CTitleStart : public CLogData {
 public:
  // Type 8: a number, two texts and a code.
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
  // Type 9: the reason.
  explicit CTitleExit(unsigned char reason);
  ~CTitleExit() override;
};

class SPARVOJSON_API CActivityStart : public CLogData {
 public:
  // Type 10: three texts.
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
  // Type 11: a signed number and the reason.
  CActivityExit(long number, unsigned char reason);
  ~CActivityExit() override;
};

class SPARVOJSON_API CActivityPause : public CLogData {
 public:
  // Type 12, no payload.
  CActivityPause();
  ~CActivityPause() override;
};

class SPARVOJSON_API CActivityUnpause : public CLogData {
 public:
  // Type 13, no payload.
  CActivityUnpause();
  ~CActivityUnpause() override;
};

class SPARVOJSON_API CLevelUp : public CLogData {
 public:
  // Type 14: the level.
  explicit CLevelUp(char const* level);
  ~CLevelUp() override;
};

class SPARVOJSON_API CLevelDown : public CLogData {
 public:
  // Type 15: the level.
  explicit CLevelDown(char const* level);
  ~CLevelDown() override;
};

class SPARVOJSON_API CRewardEarned : public CLogData {
 public:
  // Type 16: two 16-bit numbers.
  CRewardEarned(unsigned short number1, unsigned short number2);
  ~CRewardEarned() override;
};

class SPARVOJSON_API CHintRequest : public CLogData {
 public:
  // Type 17: a number and a text.
  CHintRequest(unsigned long number, char const* text);
  ~CHintRequest() override;
};

}  // namespace Sparvo
}  // namespace LogData
