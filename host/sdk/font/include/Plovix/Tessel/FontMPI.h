// SDK font service: fonts loaded from files, text drawn into 32-bit pixel surfaces.
#pragma once
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

typedef unsigned long tFontHndl;  // 0: no font
const tFontHndl kInvalidFontHndl = 0;

struct tFontProp {
  unsigned long version;
  unsigned char size;  // pixels
  unsigned long encoding;
  unsigned long useEncoding;
};

struct tFontAttr {
  unsigned long version;
  unsigned long color;  // 0xAARRGGBB
  unsigned char antialias;
  unsigned char kern;
  unsigned char underline;
  unsigned char reserved;
  unsigned long direction;
};

// Of the selected font, in pixels: descent is negative; height is the line pitch.
struct tFontMetrics {
  short ascent;
  short descent;
  short height;
  short advance;  // widest advance
};

// A surface to draw into: 32-bit pixels (format 3), bytes blue, green, red, alpha.
struct tFontSurf {
  int width;
  int height;
  int pitch;  // bytes
  unsigned char* buffer;
  int format;
};

class TESSEL_API CFontMPI {
 public:
  CFontMPI();
  ~CFontMPI();

  // The folder that relative font names are found in; one for the whole process.
  tErrType SetFontResourcePath(const CPath& path);
  CPath GetFontResourcePath() const;

  // Loads and selects a font; 0 when the file is missing or not a font.
  tFontHndl LoadFont(const CPath& name, tFontProp prop);
  tFontHndl LoadFont(const CPath& name, unsigned char size);
  tErrType UnloadFont(tFontHndl font);
  bool SelectFont(tFontHndl font);  // false for an unknown handle

  tErrType SetFontAttr(const tFontAttr& attr);
  tErrType GetFontAttr(tFontAttr& attr) const;
  tErrType SetFontColor(unsigned long color);
  unsigned long GetFontColor() const;
  // Quarter turns counter-clockwise around the drawing position, 0 to 3.
  tErrType SetFontRotation(unsigned int rotation);
  unsigned int GetFontRotation() const;

  tErrType GetFontMetrics(tFontMetrics* metrics) const;
  // The box the text covers when drawn at (0, 0), y downward, top at 0.
  tErrType GetStringRect(const Glib::ustring& text, tRect* rect) const;

  // Draws the text with its top-left at (x, y), clipped to the surface; '\n' starts a new line
  // below. x and y are left at the end of the text. False without a selected font or surface.
  bool DrawString(const Glib::ustring& text, int& x, int& y, tFontSurf* surface, bool wrap = false);

 private:
  tFontHndl mFont;
  tFontAttr mAttr;
  unsigned int mRotation;
};

}  // namespace Tessel
}  // namespace Plovix
