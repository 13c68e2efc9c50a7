// Host-only control of the font service stand-in: box fonts whose metrics a test sets, and
// a record of the strings drawn.
#pragma once
#include <string>
#include <vector>

#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Every character (a space too) advances `advance` pixels; a character other than a space
// is a filled box from the baseline up to the ascent, one pixel narrower than its advance.
struct BoxFontMetrics {
  int advance;
  int ascent;
  int descent;  // negative
  int lineDistance;
};
// LoadFont of this path, whatever the file holds, gives a box font.
TESSEL_API void RegisterBoxFont(const std::string& path, BoxFontMetrics metrics);

struct DrawnString {
  std::string text;
  int x;
  int y;
};
// Every DrawString call of the process since the last clear.
TESSEL_API std::vector<DrawnString> DrawnStrings();
TESSEL_API void ClearDrawnStrings();
// Handles loaded and not yet unloaded, over all font service objects.
TESSEL_API int LiveFonts();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
