// CUtil: what every factory screen needs: filling 32-bit layers, drawing text lines, the
// program's folders, the companion scripts' result files, hexadecimal text, the board
// revision, the time as text and the audio volume.
#pragma once
#include <glibmm/ustring.h>
#include <cstdio>

#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/FontMPI.h"

class CUtil {
 public:
  CUtil();
  ~CUtil();
  CUtil(const CUtil&) = delete;
  CUtil& operator=(const CUtil&) = delete;

  // Rows firstRow to height - 1, `width` pixels of `color` (0xAARRGGBB, low 32 bits) each.
  static void MakeSolidColor(int width, int height, int pitch, unsigned char* pixels, unsigned long color,
                             int firstRow);
  // Grey, blue, green and red ramps, one per quarter of the screen (gHeight).
  static void MakeGraduatedPattern(int width, int height, int pitch, unsigned char* pixels);

  // Text lines `line` to line + count - 1 of the font's height, within the surface.
  void EraseLine(Plovix::Tessel::CFontMPI& font, Plovix::Tessel::tFontSurf& surface, int line, unsigned long color,
                 int count);
  void DisplayLine(Plovix::Tessel::CFontMPI& font, Plovix::Tessel::tFontSurf& surface, Glib::ustring& text, int line,
                   unsigned long background, unsigned long foreground, int count);
  void DispError(Plovix::Tessel::CFontMPI& font, Plovix::Tessel::tFontSurf& surface, Glib::ustring text, int line,
                 unsigned long background, int count);

  // The running program's folder with its trailing '/', and its "rsrc/" folder.
  static Glib::ustring GetAppPath();
  static Glib::ustring GetAppRsrcFolder();
  // 0 first line begins "PASS", 1 "FAIL", 2 no file, 3 empty or anything else.
  int GetResultFromFile(const char* path);
  // A result file created empty for writing, never through a link at its name and never
  // anything but a regular file (a FIFO would hold the test); null on failure.
  static FILE* CreateResultFile(const char* path);
  // A new shadow file for a write renamed over its target afterwards, opened with `mode` ("w" or
  // "w+"): a leftover at the name goes first unless it is a folder, and the file is created
  // exclusively, so nothing planted there meanwhile is opened. Null on failure.
  static FILE* CreateShadowFile(const char* path, const char* mode);

  // 0, or 1 at the first character that is not a hexadecimal digit (value holds those before).
  int AsciiHexToUL(const char* text, unsigned long& value);
  // Exactly `length` upper-case digits of the value's low digits, then a terminator.
  void ULToAsciiHex(unsigned long value, char* text, int length);

  // Two characters of the board revision into `revision` (room for three); 0, or 1 with `error`.
  int GetBoardRev(char* revision, Glib::ustring& error);
  // The current time as asctime() writes it; 0, or 1.
  int GetAscTime(Glib::ustring& text);
  bool IsDeviceBootedFromATAP();

  // Master volume 100, then the hardware volume through its sysfs file or the daemon; 0, or 1.
  int SetVolumeToMax(Plovix::Tessel::CAudioMPI& audio);

 private:
  Plovix::Tessel::CDebugMPI mDebug;
  int mBootDevice;  // 1: booted from the ATAP device; nothing sets it
  int mUnused;
};
