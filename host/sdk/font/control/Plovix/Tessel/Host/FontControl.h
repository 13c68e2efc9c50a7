// Host only: the font service stand-in's log of drawn texts, for tests.
#pragma once
#include <string>
#include <vector>
#include "Plovix/Tessel/FontMPI.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// One DrawString call, as asked for.
struct FontDraw {
  const unsigned char* buffer;  // the surface's pixels
  int x;
  int y;
  std::string text;
  unsigned long color;
  int size;
  unsigned int rotation;
};
TESSEL_API std::vector<FontDraw> FontDraws();
TESSEL_API void ClearFontDraws();
// Fonts loaded and not unloaded.
TESSEL_API int LoadedFonts();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
