// Device fonts as the text entries see them: layout, drawing through a caller's blit, metrics.
#pragma once
#include "util/SI_FlashString.h"

struct FI_TextInfo;

// Places one glyph's 8-bit coverage bitmap: (info, pixels, left, top, width, rows, target,
// target width, target height).
typedef void (*UnixFontBlit)(FI_TextInfo*, unsigned char*, int, int, int, int, void*, int, int);

class UnixFont {
 public:
  explicit UnixFont(const char* path) : mPath(path) {}
  virtual ~UnixFont() {}
  // Lays the text out at the size (points) and angle (degrees); the width in pixels.
  virtual int Layout(const unsigned short* text, int count, int size, int angle) = 0;
  virtual int Layout(const unsigned char* text, int count, int size, int angle) = 0;
  // Draws what was laid out last.
  virtual void Draw(UnixFontBlit blit, FI_TextInfo* info, void* target, int width, int height) = 0;
  // 0, or the font engine's error code of setting the size.
  virtual int Metrics(int size, int& ascent, int& descent, int& third) = 0;
  virtual void Flush() = 0;

  const SI_FlashString& Path() const { return mPath; }

 protected:
  SI_FlashString mPath;

 private:
  UnixFont(const UnixFont&) = delete;
  UnixFont& operator=(const UnixFont&) = delete;
};
