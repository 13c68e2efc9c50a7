// Host-only control of the font service stand-in: box fonts whose metrics a test sets, the
// log of every DrawString call, and the count of loaded fonts.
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
// LoadFont of this path (after the resource folder is applied), whatever the file holds, gives
// a box font.
TESSEL_API void RegisterBoxFont(const std::string& path, BoxFontMetrics metrics);

// One DrawString call as asked for, also one that drew nothing (no font: size 0).
struct FontDraw {
  const unsigned char* buffer;  // the surface's pixels; null without a surface
  int x;
  int y;
  std::string text;
  unsigned long color;
  int size;
  unsigned int rotation;
};
// Every DrawString call of the process since the last clear.
TESSEL_API std::vector<FontDraw> FontDraws();
TESSEL_API void ClearFontDraws();

// The same log, text and position only.
struct DrawnString {
  std::string text;
  int x;
  int y;
};
TESSEL_API std::vector<DrawnString> DrawnStrings();
TESSEL_API void ClearDrawnStrings();  // clears FontDraws too

// Handles loaded and not yet unloaded, over all font service objects (LiveFonts: the same).
TESSEL_API int LoadedFonts();
TESSEL_API int LiveFonts();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
