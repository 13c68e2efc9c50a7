// CTollgate: construction, board and screen identification, display and font, configuration.
#include "dispatcher/Tollgate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "hwtests/audio/AudioTest.h"
#include "hwtests/audio/MicTest.h"
#include "hwtests/board/ButtonTest.h"
#include "hwtests/board/GPIOCart.h"
#include "hwtests/board/PowerTest.h"
#include "hwtests/board/ServiceMenu.h"
#include "hwtests/motion/AccelCalTest.h"
#include "hwtests/motion/AccelTest.h"
#include "hwtests/touch/BacklightCal.h"
#include "hwtests/touch/LCDTouch.h"
#include "protocol/Debounce.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kMyHandledTypes[] = {kAllButtonEvents, kAllPowerEvents};
const char kBoardDir[] = "/sys/devices/system/board/";

// The first line of a board file (at most 79 characters); false when it can't be read.
bool FirstLine(const char* name, char* line) {
  // The fgets limit of 80 means `line` must hold 80 bytes. When the file opens but holds nothing,
  // `line` comes back empty and the result is still true, so callers see an empty string rather
  // than an error.
  line[0] = '\0';
  FILE* f = pxos::Fopen((std::string(kBoardDir) + name).c_str(), "r");
  if (f == nullptr) return false;
  const bool read = fgets(line, 80, f) != nullptr;
  fclose(f);
  if (!read) line[0] = '\0';
  return true;
}

// Returns the 1-based position of the first name that `line` begins with, or 0 if none. Only the
// name's length is compared, so "SLAT\n" matches "SLAT" and gives 2, while an empty line matches
// nothing.
int PrefixIndex(const char* line, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (strncmp(line, names[i], strlen(names[i])) == 0) return i + 1;
  return 0;
}
}  // namespace

// The base takes the two handled types with a count of 2, so the count must follow
// kMyHandledTypes.
CTollgate::CTollgate()
    : IEventListener(kMyHandledTypes, 2),
      lastEventType_(0),
      mButtonState(0),
      mButtonTransition(0),
      displayHandle_(nullptr),
      quit_(false),
      powerOffOnQuit_(false),
      validateResultShown_(false),
      mDebug(0x400),
      surface_(),
      metrics_(),
      testRunning_(false),
      mfgModeAvailable_(false),
      pendingButtons_(0),
      activeTest_(11),
      debounce_(nullptr),
      mButtonTest(nullptr),
      mAudioTest(nullptr),
      mPowerTest(nullptr),
      mGpioCart(nullptr),
      mLcdTouch(nullptr),
      mBacklightCal(nullptr),
      mSpecialCommands(nullptr),
      mMicTest(nullptr),
      mAccelTest(nullptr),
      mAccelCalTest(nullptr) {
  // Verbose tracing holds only until Init replaces it with the level from the configuration file.
  mDebug.SetDebugLevel(kDbgLvlVerbose);
  mDebug.DebugOut(kDbgLvlVerbose, "CTollgate ctor...\n");
  // displayStr_ is the text appended to the menu banner; "Unknown" stands until GetDisplayStr
  // reads the board file.
  strcpy(displayStr_, "Unknown");
  mDebug.DebugOut(kDbgLvlVerbose, "CTollgate ctor done...\n");
}

CTollgate::~CTollgate() {
  mDebug.DebugOut(kDbgLvlVerbose, "%s()\n", "~CTollgate");
  // Unregistering comes first so that no event reaches this object while its tests are being
  // deleted.
  mEvents.UnregisterEventListener(this);
  delete mButtonTest;
  delete mAudioTest;
  delete mPowerTest;
  delete mGpioCart;
  delete mLcdTouch;
  delete mBacklightCal;
  delete mSpecialCommands;
  delete mMicTest;
  delete mAccelTest;
  delete mAccelCalTest;
  // CTollgate owns the shared gUtil and gSysConfig that Init creates. Resetting them to null keeps
  // the null checks in Fail and DisplayMainMenu from touching freed objects.
  delete gUtil;
  gUtil = nullptr;
  delete gSysConfig;
  gSysConfig = nullptr;
  delete debounce_;
  // The handle exists only when Init got past CreateHandle.
  if (displayHandle_ != nullptr) {
    mDisplay.UnRegister(displayHandle_, 0);
    mDisplay.DestroyHandle(displayHandle_, 1);
  }
}

void CTollgate::ReadBoard() {
  char line[80];
  if (!FirstLine("system_rev", line))
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to open boardID file /sys/devices/system/board/system_rev\n");
  // When system_rev can't be opened or read, `line` is empty, strtol gives 0 and the check below
  // substitutes 517. Base 0 follows the text's prefix, so "0x10" reads as 16.
  gBoardID = static_cast<int>(strtol(line, nullptr, 0));
  mDebug.DebugOut(kDbgLvlVerbose, "     BOARD ID: %d/0X%x\n", gBoardID, gBoardID);
  if (gBoardID == 0) gBoardID = 517;

  static const char* const kFamilies[] = {"ORB", "SLAT", "ZUK"};
  if (!FirstLine("platform_family", line)) {
    mDebug.DebugOut(kDbgLvlImportant,
                    "Error! Unable to open Platform Family file /sys/devices/system/board/platform_family\n");
    strcpy(line, "UNKNOWN");
  }
  mDebug.DebugOut(kDbgLvlVerbose, "     PLATFORM FAMILY: %s", line);
  // For example "ZUK" gives 3, while "UNKNOWN" or an empty line gives 0.
  gPlatformFamily = PrefixIndex(line, kFamilies, 3);

  static const char* const kPlatforms[] = {"TUVA", "VESTRIMA", "ZUK"};
  if (!FirstLine("platform", line)) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to open Platform file /sys/devices/system/board/platform\n");
    strcpy(line, "UNKNOWN");
  }
  mDebug.DebugOut(kDbgLvlVerbose, "     PLATFORM: %s", line);
  gPlatform = PrefixIndex(line, kPlatforms, 3);

  gBMA222 = 0;
  // gBMA222 becomes 1 only when the command's status is 0, which grep gives only when some kernel
  // log line contains BMA222.
  if (pxos::System(" dmesg | grep BMA222") == 0) {
    gBMA222 = 1;
    mDebug.DebugOut(kDbgLvlVerbose, "     BMA222: Yes\n");
  }
  mDebug.DebugOut(kDbgLvlVerbose, "     gBMA222 = %d\n\n", gBMA222);
}

void CTollgate::ReadScreen() {
  int width = 0, height = 0;
  char separator = ' ';
  FILE* f = pxos::Fopen("/sys/devices/system/board/lcd_size", "r");
  if (f == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to open Platform file /sys/devices/system/board/lcd_size\n");
  } else {
    // The format needs a number, any one character, then a number: "800x480" gives width 800,
    // separator 'x' and height 480. A partial match leaves the unread values at 0.
    if (fscanf(f, "%d%c%d", &width, &separator, &height) != 3)
      mDebug.DebugOut(kDbgLvlImportant, "can't read /sys/devices/system/board/lcd_size\n");
    fclose(f);
  }
  mDebug.DebugOut(kDbgLvlVerbose, "ScreenSize from /sys/devices/system/board/lcd_size %d %c %d\n", width, separator,
                  height);
  // Once the size is at least 320 by 240, the class comes from the width: 1024 wide gives 4,
  // 800x480 gives 3, 480x272 gives 2 and 320x240 gives 1. Otherwise a size per family is used:
  // 480x272 for SLAT, 800x480 for ZUK and 320x240 for anything else.
  if (width >= 320 && height >= 240) {
    gScreenSize = width >= 1024 ? 4 : width >= 800 ? 3 : width >= 480 ? 2 : 1;
  } else if (gPlatformFamily == 2) {
    width = 480, height = 272, gScreenSize = 2;
  } else if (gPlatformFamily == 3) {
    width = 800, height = 480, gScreenSize = 3;
  } else {
    width = 320, height = 240, gScreenSize = 1;
  }
  gWidth = width;
  gHeight = height;
  mDebug.DebugOut(kDbgLvlVerbose, "Screen Type: %d  Dim(%d, %d)\n", gScreenSize, gWidth, gHeight);
  // Classes 1 and 2 get the smaller font set. Init loads its font at kFontSize, so ReadScreen must
  // run before the font is loaded.
  const bool small = gScreenSize <= 2;
  kFontSize = small ? 14 : 24;
  kFontSize_Small = small ? 12 : 20;
  kFontSize_Medium = small ? 14 : 24;
  kFontSize_Large = small ? 16 : 30;
}

int CTollgate::Init() {
  mDebug.DebugOut(kDbgLvlVerbose, "Main: mute audio, ....\n\n");
  pxos::System("pxd-ctrl set volume 0");
  // ReadBoard must come first, because ReadScreen's fallback depends on gPlatformFamily. The
  // display handle and font below then depend on the width, height and kFontSize that ReadScreen
  // sets.
  ReadBoard();
  ReadScreen();

  mDebug.DebugOut(kDbgLvlVerbose, "Calling displaymgr.CreateHandle\n");
  // Height is passed before width in this call.
  displayHandle_ = mDisplay.CreateHandle(static_cast<unsigned short>(gHeight), static_cast<unsigned short>(gWidth),
                                         kPixelFormatARGB8888, nullptr);
  mDebug.DebugOut(kDbgLvlVerbose, "displaymgr.CreateHandle return: %d\n", displayHandle_ != nullptr ? 0 : 1);
  if (displayHandle_ == nullptr) {
    // Nothing to draw on: no screen shows the failure, the trace does.
    mDebug.DebugOut(kDbgLvlCritical, "Error! Unable to create the display layer\n");
    // This returns before surface_ has a buffer, so Fail cannot be used yet.
    return 1;
  }
  mDebug.DebugOut(kDbgLvlVerbose, "Registering displaymgr handle...\n");
  mDisplay.Register(displayHandle_, 0, 0, kDisplayOnLayer1, 0);
  mDisplay.SetAlpha(displayHandle_, 50, true);
  // surface_ describes the display buffer for every later draw; Fail, ClearDisplay and DisplayLine
  // all write into it directly.
  surface_.width = gWidth;
  surface_.height = gHeight;
  surface_.pitch = mDisplay.GetPitch(displayHandle_);
  surface_.buffer = mDisplay.GetBuffer(displayHandle_);
  surface_.format = 3;

  mFont.SetFontResourcePath(CUtil::GetAppRsrcFolder());
  mFont.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
  mFont.SetFontColor(0xffffffff);
  // The metrics are read after LoadFont so that line heights match the loaded size.
  mFont.GetFontMetrics(&metrics_);

  debounce_ = new (std::nothrow) Cdebounce;
  if (debounce_ == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to instantiate 'debounce'\n");
    // gUtil is still null at this point, so Fail only traces and nothing is drawn.
    return Fail("Error! System out of memory!'");
  }
  gUtil = new (std::nothrow) CUtil;
  if (gUtil == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to instantiate 'CUtil'\n");
    return Fail("Error! System out of memory!'");
  }
  gSysConfig = new (std::nothrow) CSysConfig;
  if (gSysConfig == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to instantiate 'CSysConfig'\n");
    return Fail("Error! System out of memory!'");
  }
  // If the configuration can't be read, Init returns 1 and the constructor's verbose level stays
  // in effect.
  if (gSysConfig->ReadConfigFile() != 0) return Fail("Error! Unable to read system configuration file\n");
  gProgDebugLevel = gSysConfig->GetDebugLevel();
  mDebug.SetDebugLevel(static_cast<tDebugLevel>(gProgDebugLevel));
  return 0;
}

// Fail always returns 1, so callers can return its result directly. The black screen with the
// message appears only once gUtil exists.
int CTollgate::Fail(const char* message) {
  mDebug.DebugOut(kDbgLvlImportant, "%s\n", message);
  if (gUtil != nullptr) {
    CUtil::MakeSolidColor(surface_.width, surface_.height, surface_.pitch, surface_.buffer, 0xff000000, 0);
    gUtil->DispError(mFont, surface_, message, 7, 0xff000000, 2);
    mDisplay.Invalidate(0, nullptr);
  }
  return 1;
}
