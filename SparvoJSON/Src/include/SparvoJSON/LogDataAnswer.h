// Usage-log records of answers: correct, wrong and semi-correct, plain and timed.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CCorrectAnswer : public CLogData {
 public:
  // Type 18: a number and two texts.
  CCorrectAnswer(unsigned long number, char const* text1, char const* text2);
  ~CCorrectAnswer() override;
};

class SPARVOJSON_API CCorrectAnswerTimed : public CLogData {
 public:
  // Type 19: as type 18, then a 32-bit time.
  CCorrectAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned long time);
  ~CCorrectAnswerTimed() override;
};

class SPARVOJSON_API CWrongAnswer : public CLogData {
 public:
  // Type 20: a number and two texts.
  CWrongAnswer(unsigned long number, char const* text1, char const* text2);
  ~CWrongAnswer() override;
};

class SPARVOJSON_API CWrongAnswerTimed : public CLogData {
 public:
  // Type 21: as type 20, then a 16-bit time.
  CWrongAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned short time);
  ~CWrongAnswerTimed() override;
};

class SPARVOJSON_API CSemiCorrectAnswer : public CLogData {
 public:
  // Type 22: a number and two texts.
  CSemiCorrectAnswer(unsigned long number, char const* text1, char const* text2);
  ~CSemiCorrectAnswer() override;
};

class SPARVOJSON_API CSemiCorrectAnswerTimed : public CLogData {
 public:
  // Type 23: as type 22, then a 16-bit time.
  CSemiCorrectAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned short time);
  ~CSemiCorrectAnswerTimed() override;
};

}  // namespace Sparvo
}  // namespace LogData
