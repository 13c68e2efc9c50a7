// Tutorial (64, 65), create-your-own (66, 67), game (68, 69) and game-area (70, 71) records.
#include <SparvoJSON/LogDataGame.h>

namespace LogData {
namespace Sparvo {

// Pack skips a null text, so the text field stays as the single zero byte the pack starts with: an
// empty name rather than a missing field.
CTutorialStart::CTutorialStart(char const* name) { Pack(64, {tField::Text(name)}); }
CTutorialStart::~CTutorialStart() {}

// With no payload fields Pack builds only the 10-byte header field. SetHeader then sees a payload
// length of 0 and shrinks it to the 6-byte short form, so this record is 6 bytes long.
CTutorialExit::CTutorialExit() { Pack(65, {}); }
CTutorialExit::~CTutorialExit() {}

// The two texts are packed in argument order.
CCyoStart::CCyoStart(char const* text1, char const* text2) { Pack(66, {tField::Text(text1), tField::Text(text2)}); }
CCyoStart::~CCyoStart() {}

CCyoExit::CCyoExit(char const* text1, char const* text2) { Pack(67, {tField::Text(text1), tField::Text(text2)}); }
CCyoExit::~CCyoExit() {}

CGameStart::CGameStart(char const* name) { Pack(68, {tField::Text(name)}); }
CGameStart::~CGameStart() {}

// This record has the same 6-byte, header-only layout as type 65.
CGameExit::CGameExit() { Pack(69, {}); }
CGameExit::~CGameExit() {}

CGameAreaStart::CGameAreaStart(char const* area) { Pack(70, {tField::Text(area)}); }
CGameAreaStart::~CGameAreaStart() {}

CGameAreaExit::CGameAreaExit() { Pack(71, {}); }
CGameAreaExit::~CGameAreaExit() {}

}  // namespace Sparvo
}  // namespace LogData
