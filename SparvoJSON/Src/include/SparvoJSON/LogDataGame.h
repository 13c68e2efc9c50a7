// Usage-log records of tutorials, create-your-own activities, games and game areas.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CTutorialStart : public CLogData {
 public:
  // Type 64: the tutorial's name.
  explicit CTutorialStart(char const* name);
  ~CTutorialStart() override;
};

class SPARVOJSON_API CTutorialExit : public CLogData {
 public:
  // Type 65, no payload.
  CTutorialExit();
  ~CTutorialExit() override;
};

class SPARVOJSON_API CCyoStart : public CLogData {
 public:
  // Type 66: two texts.
  CCyoStart(char const* text1, char const* text2);
  ~CCyoStart() override;
};

class SPARVOJSON_API CCyoExit : public CLogData {
 public:
  // Type 67: two texts.
  CCyoExit(char const* text1, char const* text2);
  ~CCyoExit() override;
};

class SPARVOJSON_API CGameStart : public CLogData {
 public:
  // Type 68: the game's name.
  explicit CGameStart(char const* name);
  ~CGameStart() override;
};

class SPARVOJSON_API CGameExit : public CLogData {
 public:
  // Type 69, no payload.
  CGameExit();
  ~CGameExit() override;
};

class SPARVOJSON_API CGameAreaStart : public CLogData {
 public:
  // Type 70: the area's name.
  explicit CGameAreaStart(char const* area);
  ~CGameAreaStart() override;
};

class SPARVOJSON_API CGameAreaExit : public CLogData {
 public:
  // Type 71, no payload.
  CGameAreaExit();
  ~CGameAreaExit() override;
};

}  // namespace Sparvo
}  // namespace LogData
