// Usage-log records of tutorials, create-your-own activities, games and game areas.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CTutorialStart : public CLogData {
 public:
  explicit CTutorialStart(char const* name);
  ~CTutorialStart() override;
};

class SPARVOJSON_API CTutorialExit : public CLogData {
 public:
  CTutorialExit();
  ~CTutorialExit() override;
};

class SPARVOJSON_API CCyoStart : public CLogData {
 public:
  CCyoStart(char const* text1, char const* text2);
  ~CCyoStart() override;
};

class SPARVOJSON_API CCyoExit : public CLogData {
 public:
  CCyoExit(char const* text1, char const* text2);
  ~CCyoExit() override;
};

class SPARVOJSON_API CGameStart : public CLogData {
 public:
  explicit CGameStart(char const* name);
  ~CGameStart() override;
};

class SPARVOJSON_API CGameExit : public CLogData {
 public:
  CGameExit();
  ~CGameExit() override;
};

class SPARVOJSON_API CGameAreaStart : public CLogData {
 public:
  explicit CGameAreaStart(char const* area);
  ~CGameAreaStart() override;
};

class SPARVOJSON_API CGameAreaExit : public CLogData {
 public:
  CGameAreaExit();
  ~CGameAreaExit() override;
};

}  // namespace Sparvo
}  // namespace LogData
