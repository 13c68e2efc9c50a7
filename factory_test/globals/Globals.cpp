// The factory program's globals and their values before the dispatcher sets them.
#include "globals/Globals.h"

#include <libgen.h>
#include <cstdlib>
#include <cstring>

char* gAppPath = nullptr;
int gBoardID = 0;
int gPlatformFamily = 0;
int gPlatform = 0;
int gBMA222 = 0;
int gWidth = 0;
int gHeight = 0;
int gScreenSize = 0;
int kFontSize = 0;
int kFontSize_Small = 0;
int kFontSize_Medium = 0;
int kFontSize_Large = 0;
CUtil* gUtil = nullptr;
CSysConfig* gSysConfig = nullptr;
int gProgDebugLevel = 5;
int gSD_Boot = 0;
Glib::ustring gVersionStr;
int gFWinternalMode = 0;
int gVestrimaCIP = 0;

void SetAppPathFromArgv0(const char* argv0) {
  // dirname may change its argument and may return static storage: work on a copy, keep one.
  char* copy = strdup(argv0 != nullptr ? argv0 : "");
  if (copy == nullptr) return;
  char* folder = strdup(dirname(copy));
  free(copy);
  if (folder == nullptr) return;
  free(gAppPath);
  gAppPath = folder;
}
