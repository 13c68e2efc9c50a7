// System records: time synchronisation (1), new user (2), log-in (3), log-out (4), low
// battery (24), debug info (25), critical error (26), achievement (27).
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogDataTimeSync.h>

namespace LogData {
namespace Sparvo {

CNewUser::CNewUser(unsigned long userId) { Pack(2, {tField::U32(userId)}); }
CNewUser::~CNewUser() {}

CUserLogIn::CUserLogIn() { Pack(3, {}); }
CUserLogIn::~CUserLogIn() {}

CUserLogOut::CUserLogOut(unsigned char cause) { Pack(4, {tField::U8(cause)}); }
CUserLogOut::~CUserLogOut() {}

CLowBatteryWarning::CLowBatteryWarning() { Pack(24, {}); }
CLowBatteryWarning::~CLowBatteryWarning() {}

CDebugInfo::CDebugInfo(unsigned short code, char const* text) { Pack(25, {tField::U16(code), tField::Text(text)}); }
CDebugInfo::~CDebugInfo() {}

CCriticalError::CCriticalError(char const* text) { Pack(26, {tField::Text(text)}); }
CCriticalError::~CCriticalError() {}

CAchievementEarned::CAchievementEarned(unsigned short badgeId) { Pack(27, {tField::U16(badgeId)}); }
CAchievementEarned::~CAchievementEarned() {}

}  // namespace Sparvo
}  // namespace LogData

// The time-synchronisation record lives outside the namespace.
CTimeSync::CTimeSync(unsigned long clockSeconds, tResetCode code) {
  Pack(1, {tField::U32(clockSeconds), tField::U8(static_cast<uint32_t>(code))});
}

CTimeSync::~CTimeSync() {}
