// The font service's process-wide state: the FreeType library, loaded faces, the draw log.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <vector>

#include "Plovix/Tessel/Host/FontControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct LoadedFont {
  FT_Face face = nullptr;
  std::vector<unsigned char> file;  // FreeType reads the face from this memory
  int size = 0;
};

struct FontState {
  std::mutex lock;
  FT_Library library = nullptr;
  CPath resourcePath;
  std::map<tFontHndl, LoadedFont> fonts;
  tFontHndl nextHandle = 1;
  std::vector<FontDraw> draws;
};

// Guard with its lock.
FontState& Fonts();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
