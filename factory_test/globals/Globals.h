// The factory program's process-wide state: board, screen, fonts and the shared objects.
// Written on the main thread before any test runs, read everywhere afterwards.
#pragma once
#include <glibmm/ustring.h>

class CUtil;
class CSysConfig;

extern char* gAppPath;  // dirname of argv[0], no trailing slash
extern int gBoardID;
extern int gPlatformFamily;  // 1 ORB, 2 SLAT, 3 ZUK, 0 other
extern int gPlatform;        // 1 TUVA, 2 VESTRIMA, 3 ZUK, 0 other
extern int gBMA222;
extern int gWidth;
extern int gHeight;
extern int gScreenSize;  // screen class 1 to 4
extern int kFontSize;
extern int kFontSize_Small;
extern int kFontSize_Medium;
extern int kFontSize_Large;
extern CUtil* gUtil;
extern CSysConfig* gSysConfig;
extern int gProgDebugLevel;
extern int gSD_Boot;
extern Glib::ustring gVersionStr;
extern int gFWinternalMode;
extern int gVestrimaCIP;

// Sets gAppPath from the program's argv[0] (its folder, as dirname gives it).
void SetAppPathFromArgv0(const char* argv0);
