// The 34 usage-log event classes in registration order: their arguments and the record each
// builds. Numbers are narrowed to the record's field widths (300 in an 8-bit field is 44).
// Records are made with new of their class, which sizes them (CLogData's own allocator).
#include "logging/EventTable.h"
#include <SparvoJSON/LogDataSparvo.h>

using namespace LogData::Sparvo;

namespace {
// The same 32 bits as the device's unsigned long.
unsigned long U32(int n) { return static_cast<uint32_t>(n); }
}  // namespace

// Row N is event class N: EventConstructor<N> reads kEventRows[N], so a row's place must match its
// class's place in registration, 0 to 33. Construct walks the kinds string and counts ints and
// texts apart. With "itti", argument 0 goes to ints[0], 1 and 2 to texts[0] and texts[1], and 3 to
// ints[1]. Missing arguments stay 0 or "null". Text pointers come from the player, and Construct
// frees them once make returns.
const EventRow kEventRows[] = {
    {"PX_Logging_CHintRequest", "it",
     [](const EventArgs& a) -> CLogData* { return new CHintRequest(U32(a.ints[0]), a.texts[0]); }},
    {"PX_Logging_CWrongAnswer", "itt",
     [](const EventArgs& a) -> CLogData* { return new CWrongAnswer(U32(a.ints[0]), a.texts[0], a.texts[1]); }},
    {"PX_Logging_CHelpRequest", "t", [](const EventArgs& a) -> CLogData* { return new CHelpRequest(a.texts[0]); }},
    {"PX_Logging_CLevelUp", "t", [](const EventArgs& a) -> CLogData* { return new CLevelUp(a.texts[0]); }},
    {"PX_Logging_CActivityExit", "ii",
     [](const EventArgs& a) -> CLogData* {
       // The first int goes through unchanged. The second keeps only its low 8 bits: 300 becomes
       // 44 and -1 becomes 255.
       return new CActivityExit(a.ints[0], static_cast<unsigned char>(a.ints[1]));
     }},
    {"PX_Logging_CGameExit", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       // An empty kinds string reads no argument at all. Construct's loop stops at once, so any
       // arguments the script passes are ignored and the defaults in a go unused.
       return new CGameExit();
     }},
    {"PX_Logging_CActivityStart", "ttt",
     [](const EventArgs& a) -> CLogData* { return new CActivityStart(a.texts[0], a.texts[1], a.texts[2]); }},
    {"PX_Logging_CGameStart", "t", [](const EventArgs& a) -> CLogData* { return new CGameStart(a.texts[0]); }},
    {"PX_Logging_CRewardEarned", "ii",
     [](const EventArgs& a) -> CLogData* {
       // Both ints keep their low 16 bits: 70000 becomes 4464, and -1 becomes 65535.
       return new CRewardEarned(static_cast<unsigned short>(a.ints[0]), static_cast<unsigned short>(a.ints[1]));
     }},
    {"PX_Logging_CTitleExit", "i",
     [](const EventArgs& a) -> CLogData* { return new CTitleExit(static_cast<unsigned char>(a.ints[0])); }},
    {"PX_Logging_CCriticalError", "t", [](const EventArgs& a) -> CLogData* { return new CCriticalError(a.texts[0]); }},
    {"PX_Logging_CCorrectAnswerTimed", "itti",
     [](const EventArgs& a) -> CLogData* {
       // U32 keeps the 32-bit pattern, so -1 becomes 4294967295. The fourth script argument is
       // ints[1] because ints are counted apart from texts.
       return new CCorrectAnswerTimed(U32(a.ints[0]), a.texts[0], a.texts[1], U32(a.ints[1]));
     }},
    {"PX_Logging_CSemiCorrectAnswer", "itt",
     [](const EventArgs& a) -> CLogData* { return new CSemiCorrectAnswer(U32(a.ints[0]), a.texts[0], a.texts[1]); }},
    {"PX_Logging_CLevelDown", "t", [](const EventArgs& a) -> CLogData* { return new CLevelDown(a.texts[0]); }},
    {"PX_Logging_CDebugInfo", "it",
     [](const EventArgs& a) -> CLogData* {
       // The code keeps 16 bits: 65537 becomes 1.
       return new CDebugInfo(static_cast<unsigned short>(a.ints[0]), a.texts[0]);
     }},
    {"PX_Logging_CNewUser", "i", [](const EventArgs& a) -> CLogData* { return new CNewUser(U32(a.ints[0])); }},
    {"PX_Logging_CUserLogOut", "i",
     [](const EventArgs& a) -> CLogData* { return new CUserLogOut(static_cast<unsigned char>(a.ints[0])); }},
    {"PX_Logging_CTitleStart", "itti",
     [](const EventArgs& a) -> CLogData* {
       // The first int keeps 32 bits and the fourth argument only 8: 256 becomes 0.
       return new CTitleStart(U32(a.ints[0]), a.texts[0], a.texts[1], static_cast<unsigned char>(a.ints[1]));
     }},
    {"PX_Logging_CNavAreaStart", "t", [](const EventArgs& a) -> CLogData* { return new CNavAreaStart(a.texts[0]); }},
    {"PX_Logging_CActivityPause", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       // The row takes no argument, like CGameExit.
       return new CActivityPause();
     }},
    {"PX_Logging_CUserLogIn", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       return new CUserLogIn();
     }},
    {"PX_Logging_CCyoStart", "tt",
     [](const EventArgs& a) -> CLogData* { return new CCyoStart(a.texts[0], a.texts[1]); }},
    {"PX_Logging_CTutorialExit", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       return new CTutorialExit();
     }},
    {"PX_Logging_CSemiCorrectAnswerTimed", "itti",
     [](const EventArgs& a) -> CLogData* {
       // Unlike CCorrectAnswerTimed, the fourth argument here keeps only 16 bits: 70000 becomes
       // 4464.
       return new CSemiCorrectAnswerTimed(U32(a.ints[0]), a.texts[0], a.texts[1],
                                          static_cast<unsigned short>(a.ints[1]));
     }},
    {"PX_Logging_CActivityUnpause", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       return new CActivityUnpause();
     }},
    {"PX_Logging_CTutorialStart", "t", [](const EventArgs& a) -> CLogData* { return new CTutorialStart(a.texts[0]); }},
    {"PX_Logging_CWrongAnswerTimed", "itti",
     [](const EventArgs& a) -> CLogData* {
       // Like CSemiCorrectAnswerTimed, this narrows the fourth argument to 16 bits.
       return new CWrongAnswerTimed(U32(a.ints[0]), a.texts[0], a.texts[1], static_cast<unsigned short>(a.ints[1]));
     }},
    {"PX_Logging_CLowBatteryWarning", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       return new CLowBatteryWarning();
     }},
    {"PX_Logging_CCorrectAnswer", "itt",
     [](const EventArgs& a) -> CLogData* { return new CCorrectAnswer(U32(a.ints[0]), a.texts[0], a.texts[1]); }},
    {"PX_Logging_CCyoExit", "tt", [](const EventArgs& a) -> CLogData* { return new CCyoExit(a.texts[0], a.texts[1]); }},
    {"PX_Logging_CNavAreaExit", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       return new CNavAreaExit();
     }},
    {"PX_Logging_CGameAreaStart", "t", [](const EventArgs& a) -> CLogData* { return new CGameAreaStart(a.texts[0]); }},
    {"PX_Logging_CGameAreaExit", "",
     [](const EventArgs& a) -> CLogData* {
       (void)a;
       // The row after this one is index 33, the last that PX_EVENT_HOOKS instantiates, and it
       // matches kEventClassCount - 1.
       return new CGameAreaExit();
     }},
    {"PX_Logging_CAchievementEarned", "i",
     [](const EventArgs& a) -> CLogData* { return new CAchievementEarned(static_cast<unsigned short>(a.ints[0])); }},
};
