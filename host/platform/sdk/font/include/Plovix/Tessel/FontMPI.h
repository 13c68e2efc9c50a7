// SDK font service: loads font files at a pixel size, measures strings and draws them into
// the caller's 32-bit surfaces in the current colour, optionally turned by quarter turns.
#pragma once
#include <map>
#include <memory>
#include <mutex>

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

// String rectangles are the SDK's tRect: x to the right from the pen, y up from the first
// line's baseline.

// Surfaces are kPixelFormatARGB8888 (3): 0xAARRGGBB words, in memory blue, green, red, alpha.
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

  // The folder that relative font names are found in; one for the whole process.
  tErrType SetFontResourcePath(const CPath& path);
  CPath GetFontResourcePath() const;

  // A new handle for the file at the size, selected; 0 when the file is missing or no font, or
  // the size is 0. A name not starting with '/' is taken from the resource folder.
  tFontHndl LoadFont(const CPath& name, tFontProp prop);
  tFontHndl LoadFont(const CPath& name, unsigned char size);
  // kInvalidParamErr for a handle this object does not hold.
  tErrType UnloadFont(tFontHndl font);
  // False for a handle this object does not hold.
  bool SelectFont(tFontHndl font);

  tErrType SetFontAttr(const tFontAttr& attr);
  tFontAttr GetFontAttr() const;
  tErrType GetFontAttr(tFontAttr& attr) const;
  tErrType SetFontColor(unsigned long color);
  unsigned long GetFontColor() const;
  // Quarter turns counter-clockwise around the drawing position, 0 to 3; kInvalidParamErr else.
  tErrType SetFontRotation(unsigned int rotation);
  unsigned int GetFontRotation() const;

  // Of the selected font; kInvalidParamErr without one or without a place for the result.
  tErrType GetFontMetrics(tFontMetrics* metrics) const;
  tErrType GetStringRect(const CString& text, tRect* rect) const;

  // Draws the text with its first line's box top-left at (x, y) (y down, in surface rows),
  // only inside the surface; '\n' starts a new line one line distance below. x and y are left
  // at the end of the text (one line: x after it, y as it was), turned with the rotation.
  // False without a selected font or a usable kPixelFormatARGB8888 surface.
  bool DrawString(const CString& text, int& x, int& y, tFontSurf* surface, unsigned long flags = 0);

  class Font;

 private:
  struct Loaded {
    std::unique_ptr<Font> font;
    int size;
  };
  const Loaded* selected() const;

  mutable std::mutex mLock;  // one object may be used from the main and the event thread
  std::map<tFontHndl, Loaded> mFonts;
  tFontHndl mSelected;
  tFontAttr mAttr;
  unsigned int mRotation;
};

}  // namespace Tessel
}  // namespace Plovix
