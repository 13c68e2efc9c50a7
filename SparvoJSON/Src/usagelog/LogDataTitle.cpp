// Title records: navigation (5, 6), help (7), title (8, 9), activity (10-13), level (14, 15),
// reward (16), hint (17).
#include <SparvoJSON/LogDataTitle.h>

namespace LogData {
namespace Sparvo {

// Like every text field here, a null area is left as one zero byte, an empty string.
CNavAreaStart::CNavAreaStart(char const* area) { Pack(5, {tField::Text(area)}); }
CNavAreaStart::~CNavAreaStart() {}

// This record is header only: the 6-byte short header is the whole record, as for types 12 and 13.
CNavAreaExit::CNavAreaExit() { Pack(6, {}); }
CNavAreaExit::~CNavAreaExit() {}

CHelpRequest::CHelpRequest(char const* topic) { Pack(7, {tField::Text(topic)}); }
CHelpRequest::~CHelpRequest() {}

// Fields follow the arguments' order: the number, both texts, then the code.
CTitleStart::CTitleStart(unsigned long number, char const* text1, char const* text2, unsigned char code) {
  Pack(8, {tField::U32(number), tField::Text(text1), tField::Text(text2), tField::U8(code)});
}
CTitleStart::~CTitleStart() {}

CTitleExit::CTitleExit(unsigned char reason) { Pack(9, {tField::U8(reason)}); }
CTitleExit::~CTitleExit() {}

CActivityStart::CActivityStart(char const* text1, char const* text2, char const* text3) {
  Pack(10, {tField::Text(text1), tField::Text(text2), tField::Text(text3)});
}
CActivityStart::~CActivityStart() {}

// The long is converted to unsigned long before packing, so a negative number is stored in its
// unsigned form. GetIntField casts the field's bytes back to int32_t.
CActivityExit::CActivityExit(long number, unsigned char reason) {
  Pack(11, {tField::U32(static_cast<unsigned long>(number)), tField::U8(reason)});
}
CActivityExit::~CActivityExit() {}

CActivityPause::CActivityPause() { Pack(12, {}); }
CActivityPause::~CActivityPause() {}

CActivityUnpause::CActivityUnpause() { Pack(13, {}); }
CActivityUnpause::~CActivityUnpause() {}

CLevelUp::CLevelUp(char const* level) { Pack(14, {tField::Text(level)}); }
CLevelUp::~CLevelUp() {}

CLevelDown::CLevelDown(char const* level) { Pack(15, {tField::Text(level)}); }
CLevelDown::~CLevelDown() {}

// The two numbers keep argument order, with number1 first.
CRewardEarned::CRewardEarned(unsigned short number1, unsigned short number2) {
  Pack(16, {tField::U16(number1), tField::U16(number2)});
}
CRewardEarned::~CRewardEarned() {}

// The number comes before the text, the same order as in the answer records.
CHintRequest::CHintRequest(unsigned long number, char const* text) {
  Pack(17, {tField::U32(number), tField::Text(text)});
}
CHintRequest::~CHintRequest() {}

}  // namespace Sparvo
}  // namespace LogData
