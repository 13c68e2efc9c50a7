// Usage-log records of answers: correct, wrong and semi-correct, plain and timed.
#pragma once
#include <SparvoJSON/LogData.h>

namespace LogData {
namespace Sparvo {

class SPARVOJSON_API CCorrectAnswer : public CLogData {
 public:
  CCorrectAnswer(unsigned long number, char const* text1, char const* text2);
  ~CCorrectAnswer() override;
};

class SPARVOJSON_API CCorrectAnswerTimed : public CLogData {
 public:
  CCorrectAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned long time);
  ~CCorrectAnswerTimed() override;
};

class SPARVOJSON_API CWrongAnswer : public CLogData {
 public:
  CWrongAnswer(unsigned long number, char const* text1, char const* text2);
  ~CWrongAnswer() override;
};

class SPARVOJSON_API CWrongAnswerTimed : public CLogData {
 public:
  CWrongAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned short time);
  ~CWrongAnswerTimed() override;
};

class SPARVOJSON_API CSemiCorrectAnswer : public CLogData {
 public:
  CSemiCorrectAnswer(unsigned long number, char const* text1, char const* text2);
  ~CSemiCorrectAnswer() override;
};

class SPARVOJSON_API CSemiCorrectAnswerTimed : public CLogData {
 public:
  CSemiCorrectAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned short time);
  ~CSemiCorrectAnswerTimed() override;
};

}  // namespace Sparvo
}  // namespace LogData
