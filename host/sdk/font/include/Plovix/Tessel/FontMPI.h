// SDK font service: fonts loaded from files, text drawn into 32-bit pixel surfaces.
#pragma once
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

typedef Glib::ustring CString;
typedef unsigned long tFontHndl;  // 0: no font
const tFontHndl kInvalidFontHndl = 0;

struct tFontProp {
  unsigned short version;
  unsigned char size;      // pixels
  unsigned long encoding;  // 0: UTF-8
  unsigned long reserved;
};

struct tFontAttr {
  unsigned short version;
  unsigned long color;  // 0xAARRGGBB
  unsigned char antialias;
  unsigned char kern;
  unsigned char underline;
  unsigned char reserved;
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
  unsigned long format;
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
  bool UnloadFont(tFontHndl font);
  bool SelectFont(tFontHndl font);  // false for an unknown handle

  bool SetFontAttr(tFontAttr attr);
  tFontAttr GetFontAttr() const;
  tErrType SetFontColor(unsigned long color);
  unsigned long GetFontColor() const;
  // Quarter turns counter-clockwise around the drawing position, 0 to 3.
  tErrType SetFontRotation(unsigned int rotation);
  unsigned int GetFontRotation() const;

  bool GetFontMetrics(tFontMetrics* metrics) const;  // false without a selected font
  // The box the text covers when drawn at (0, 0), y downward, top at 0.
  bool GetStringRect(const CString& text, tRect* rect) const;

  // Draws the text with its top-left at (x, y), clipped to the surface; '\n' starts a new line
  // below. x and y are left at the end of the text. False without a selected font or surface.
  bool DrawString(const CString& text, int& x, int& y, tFontSurf* surface, unsigned long flags);

 private:
  tFontHndl mFont;
  tFontAttr mAttr;
  unsigned int mRotation;
};

}  // namespace Tessel
}  // namespace Plovix
