// Answer records (18-23).
#include <SparvoJSON/LogDataAnswer.h>

namespace LogData {
namespace Sparvo {

// The number and both texts are packed after the header in argument order. The untimed kinds 18,
// 20 and 22 share this layout and differ only in their type code.
CCorrectAnswer::CCorrectAnswer(unsigned long number, char const* text1, char const* text2) {
  Pack(18, {tField::U32(number), tField::Text(text1), tField::Text(text2)});
}
CCorrectAnswer::~CCorrectAnswer() {}

CCorrectAnswerTimed::CCorrectAnswerTimed(unsigned long number, char const* text1, char const* text2,
                                         unsigned long time) {
  // This kind takes its time as unsigned long and packs it with U32. Types 21 and 23 take an
  // unsigned short and pack it with U16, so the time field of type 19 is laid out differently from
  // theirs.
  Pack(19, {tField::U32(number), tField::Text(text1), tField::Text(text2), tField::U32(time)});
}
CCorrectAnswerTimed::~CCorrectAnswerTimed() {}

CWrongAnswer::CWrongAnswer(unsigned long number, char const* text1, char const* text2) {
  Pack(20, {tField::U32(number), tField::Text(text1), tField::Text(text2)});
}
CWrongAnswer::~CWrongAnswer() {}

// The time is packed last with U16, in the same layout as type 23.
CWrongAnswerTimed::CWrongAnswerTimed(unsigned long number, char const* text1, char const* text2, unsigned short time) {
  Pack(21, {tField::U32(number), tField::Text(text1), tField::Text(text2), tField::U16(time)});
}
CWrongAnswerTimed::~CWrongAnswerTimed() {}

CSemiCorrectAnswer::CSemiCorrectAnswer(unsigned long number, char const* text1, char const* text2) {
  Pack(22, {tField::U32(number), tField::Text(text1), tField::Text(text2)});
}
CSemiCorrectAnswer::~CSemiCorrectAnswer() {}

CSemiCorrectAnswerTimed::CSemiCorrectAnswerTimed(unsigned long number, char const* text1, char const* text2,
                                                 unsigned short time) {
  Pack(23, {tField::U32(number), tField::Text(text1), tField::Text(text2), tField::U16(time)});
}
CSemiCorrectAnswerTimed::~CSemiCorrectAnswerTimed() {}

}  // namespace Sparvo
}  // namespace LogData
