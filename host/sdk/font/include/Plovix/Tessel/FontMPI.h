// SDK font service: loads font files at a pixel size, measures strings and draws them into
// the caller's 32-bit surfaces in the colour of the current attributes.
#pragma once
#include <map>
#include <memory>

#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

typedef Glib::ustring CString;
typedef unsigned long tFontHndl;  // 0: no font

struct tFontProp {
  unsigned short version;
  unsigned char size;      // pixels
  unsigned long encoding;  // 0: UTF-8
  unsigned long reserved;
};

struct tFontAttr {
  unsigned short version;
  unsigned long color;  // alpha in bits 31-24, red 23-16, green 15-8, blue 7-0
  unsigned char antialias;
  unsigned char kern;
  unsigned char underline;
  unsigned char reserved;
};

struct tFontMetrics {
  short ascent;   // above the baseline
  short descent;  // below it, negative
  short height;   // from one line to the next
  short advance;  // widest advance
};

// String rectangles are the SDK's tRect: x to the right from the pen, y up from the baseline.

const unsigned long kPixelFormatRGBA8888 = 3;  // bytes red, green, blue, alpha

struct tFontSurf {
  int width;
  int height;
  int pitch;  // bytes per row
  unsigned char* buffer;
  unsigned long format;
};

class TESSEL_API CFontMPI {
 public:
  CFontMPI();
  ~CFontMPI();
  CFontMPI(const CFontMPI&) = delete;
  CFontMPI& operator=(const CFontMPI&) = delete;

  // A new handle for the file at the property's size, selected; 0 when the file is no font.
  tFontHndl LoadFont(const CPath& path, tFontProp prop);
  bool UnloadFont(tFontHndl font);
  // False for a handle this object does not hold.
  bool SelectFont(tFontHndl font);
  bool SetFontAttr(tFontAttr attr);
  tFontAttr GetFontAttr() const;
  // Of the selected font; false without one.
  bool GetFontMetrics(tFontMetrics* metrics);
  bool GetStringRect(const CString& text, tRect* rect);
  // Draws one line whose box has its top-left at (x, y) (y down, in surface rows), only inside
  // the surface; x ends after the line, y is left as it was. Format kPixelFormatRGBA8888.
  bool DrawString(const CString& text, int& x, int& y, tFontSurf* surface, unsigned long flags);

  class Font;

 private:
  std::map<tFontHndl, std::unique_ptr<Font>> mFonts;
  tFontHndl mSelected;
  tFontHndl mNextHandle;
  tFontAttr mAttr;
};

}  // namespace Tessel
}  // namespace Plovix
