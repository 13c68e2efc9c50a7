// CTollgate: the main menu with its two layouts, the version banner, the result screen.
#include "dispatcher/Tollgate.h"

#include <cstdio>
#include <cstring>

#include "ShellWord.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// Colours are ARGB values with alpha in the top byte, matching the ARGB8888 surface.
const unsigned long kTollgateMenuWhite = 0xffffffff, kGreen = 0xff00ff00, kTollgateMenuRed = 0xffff0000,
                    kTollgateMenuInstruction = 0xff44cc00;

// keyNames text is used on families 2 and 3 (SLAT and ZUK). `shown` decides, entry by entry,
// whether DisplayMainMenu draws that entry.
struct MenuEntry {
  const char* keyNames;  // SLAT and ZUK boards
  const char* ab;        // the others
  enum Shown { kAlways, kGpio, kBacklight, kNotCip } shown;
};
// Entries are drawn in this order. A hidden entry leaves no gap, because row numbers advance only
// for entries that are shown.
const MenuEntry kMenu[] = {
    {"<Up>............................................................Button Test",
     "<Up>......................................Button Test", MenuEntry::kAlways},
    {"<Down>.........................................................Audio Test",
     "<Down>...................................Audio Test", MenuEntry::kAlways},
    {"<Left>.....................................LCD & Touch Screen Tests",
     "<Left>................LCD & Touch Screen Tests", MenuEntry::kAlways},
    {"<Right>.............................................Power Circuit Tests",
     "<Right>........................Power Circuit Tests", MenuEntry::kAlways},
    {"<Vol-Up + Up>................................GPIO, Cartridge Tests",
     "<A + Up>..................GPIO, Cartridge Tests", MenuEntry::kGpio},
    {"<Vol-Up + Down>...................Backlight & ADC Calibration", "<A + Down>.............Backlight & ADC Calib",
     MenuEntry::kBacklight},
    {"<Vol-Up + Left>.............Validate Base (NOR, Mfg & NAND)",
     "<A + Left>...........................Validate Base", MenuEntry::kNotCip},
    {"<Vol-Up + Right>................................Special Commands", "<A + Right>.................Special Commands",
     MenuEntry::kAlways},
    {"<Vol-Down + Right>..................Accelerometer Calibration", "<B + Right>................Accelerometer Calib",
     MenuEntry::kNotCip},
    {"<Vol-Down + Up>...............................Accelerometer Test",
     "<B + Up>.....................Accelerometer Test", MenuEntry::kNotCip},
    {"<Vol-Down + Down>...............................Microphone Test",
     "<B + Down>.....................Microphone Test", MenuEntry::kAlways},
    {"<Vol-Down + Left>.......................................Camera Test",
     "<B + Left>.............................Camera Test", MenuEntry::kNotCip},
};
}  // namespace

void CTollgate::DisplayLine(unsigned long color, int line, Glib::ustring text) {
  mFont.GetFontMetrics(&metrics_);
  mFont.SetFontColor(color);
  int x = 0, y = line * metrics_.height;
  mFont.DrawString(text, x, y, &surface_, 0);
  mDisplay.Invalidate(0, nullptr);
}

void CTollgate::ClearDisplay() {
  CUtil::MakeSolidColor(surface_.width, surface_.height, surface_.pitch, surface_.buffer, 0xff000000, 0);
  mDisplay.Invalidate(0, nullptr);
}

// On success displayStr_ keeps exactly what fgets read, including any trailing newline. Otherwise
// it reverts to "Unknown" and the method returns 1.
int CTollgate::GetDisplayStr() {
  FILE* f = pxos::Fopen("/sys/devices/system/board/lcd_mfg", "r");
  const bool read = f != nullptr && fgets(displayStr_, sizeof(displayStr_), f) != nullptr;
  if (f != nullptr) fclose(f);
  if (read) return 0;
  strcpy(displayStr_, "Unknown");
  return 1;
}

// `out` must hold at least 100 bytes, since the success path writes up to 100.
int CTollgate::Version(char* out) {
  const Glib::ustring path = CUtil::GetAppPath() + "meta.inf";
  mDebug.DebugOut(kDbgLvlVerbose, "****AppPath=%s\n", CUtil::GetAppPath().c_str());
  mDebug.DebugOut(kDbgLvlVerbose, "****PATH=%s\n", path.c_str());
  FILE* f = pxos::FopenRegular(path.c_str());  // a FIFO or a device there is no meta.inf
  if (f == nullptr) {
    strcpy(out, "Error! Can't open meta.inf");
    return 1;
  }
  char line[80];
  // Lines are read until one starts with "Version="; a file without such a line ends in the read
  // error.
  for (;;) {
    if (fgets(line, sizeof(line), f) == nullptr) {
      fclose(f);
      strcpy(out, "Error! Can't read meta.inf");
      return 1;
    }
    const size_t n = strlen(line);
    if (n > 0) line[n - 1] = '\0';  // the newline, or the last character of a last line
    if (strncmp(line, "Version=", 8) == 0) break;
  }
  fclose(f);
  const char* p = line + 8;
  // The loop stops one past the second dot, because ++p runs after each check. For
  // Version="1.2.345i", p reaches 345i", the quote cut leaves 345i, and out becomes "Toll Gate
  // 2.05.345i".
  for (int dots = 0; dots < 2; ++p) {
    if (*p == '\0') {
      strcpy(out, "Error! Can't find version number");
      return 1;
    }
    if (*p == '.') ++dots;
  }
  std::string tail(p);
  const size_t quote = tail.find('"');
  if (quote != std::string::npos) tail.erase(quote);
  // Only the text after the second dot is kept; the first two parts are always replaced by 2.05.
  snprintf(out, 100, "Toll Gate 2.05.%s", tail.c_str());
  const char last = tail.empty() ? '\0' : tail.back();
  // A trailing i gives 1, a trailing j gives 2, and anything else gives 0, so the example above
  // sets 1.
  gFWinternalMode = last == 'i' ? 1 : last == 'j' ? 2 : 0;
  return 0;
}

void CTollgate::DisplayMainMenu() {
  // Each flag is set when the command's status is 0. grep -c gives that only when it counted a
  // match: an x in the permission field for mfgmode.sh, or mmcblk on the kernel command line.
  mfgModeAvailable_ = pxos::System("ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x") == 0;
  gSD_Boot = pxos::System("cat /proc/cmdline | grep -c mmcblk") == 0 ? 1 : 0;
  pxos::System("echo 511 > /sys/class/backlight/px2000-pwm-bl/brightness");
  char version[100];
  // The return value is ignored, so on failure the error text becomes the banner.
  Version(version);
  gVersionStr = version;
  const Glib::ustring banner = gVersionStr + "   " + displayStr_;
  mDebug.DebugOut(kDbgLvlVerbose, "\n\n");
  mDebug.DebugOut(kDbgLvlVerbose, "%s", banner.c_str());
  mDebug.DebugOut(kDbgLvlVerbose, "\n\n");

  // Families 2 and 3 use the keyNames layout, which starts its entries on row 2 rather than 1 and
  // puts the power-off line on row 14 rather than 13.
  const bool keyNames = gPlatformFamily == 2 || gPlatformFamily == 3;
  mFont.GetFontMetrics(&metrics_);
  DisplayLine(kTollgateMenuWhite, 0, banner);
  int row = keyNames ? 2 : 1;
  for (const MenuEntry& e : kMenu) {
    bool shown = true;
    // The GPIO entry is hidden only when booted from SD in the other layout. The backlight entry
    // needs both a non-CIP board and mfg mode. kNotCip entries are hidden whenever gVestrimaCIP is
    // set.
    if (e.shown == MenuEntry::kGpio) shown = !(gSD_Boot != 0 && !keyNames);
    if (e.shown == MenuEntry::kBacklight) shown = gVestrimaCIP == 0 && mfgModeAvailable_;
    if (e.shown == MenuEntry::kNotCip) shown = gVestrimaCIP == 0;
    if (shown) DisplayLine(kTollgateMenuWhite, row++, keyNames ? e.keyNames : e.ab);
  }
  mFont.SetFontColor(kTollgateMenuWhite);
  mDisplay.SetBrightness(0, 0);
  mDisplay.SetContrast(0, 64);
  // 511 is used when no configuration object exists.
  mDisplay.SetBacklight(0, static_cast<signed char>(gSysConfig != nullptr ? gSysConfig->GetBacklightMax() : 511));
  DisplayLine(kTollgateMenuInstruction, keyNames ? 14 : 13, "Press <Vol-Up + Vol-Down> to TURN OFF");
  mDebug.DebugOut(kDbgLvlVerbose, "COLOR RED 0x%x\n", 0xffff0000u);
}

void CTollgate::DisplayResult(int status) {
  ClearDisplay();
  // Any nonzero status counts as a failure and turns both result lines red.
  const unsigned long color = status != 0 ? kTollgateMenuRed : kGreen;
  DisplayLine(color, 7, status != 0 ? "      FAILED" : "      PASSED");
  const char kResult[] = "/tmp/ValidateNANDResult";
  FILE* f = pxos::Fopen(kResult, "r");
  if (f == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to open file %s\n", kResult);
  } else {
    // At most 44 characters of the result file's first line reach the screen.
    char line[45];
    if (fgets(line, sizeof(line), f) != nullptr) {
      mDebug.DebugOut(kDbgLvlVerbose, "%s\n", line);
      DisplayLine(color, 8, line);
    } else {
      mDebug.DebugOut(kDbgLvlImportant, "Error! read file %s\n", kResult);
    }
    fclose(f);
  }
  DisplayLine(kGreen, gScreenSize == 1 ? 13 : 14, "Press <Home> to return to MAIN MENU");
}

void CTollgate::ExecValidateBaseROM() {
  // The script path passes through ShellWord before reaching the shell. DisplayResult then reads
  // /tmp/ValidateNANDResult for the summary line.
  const Glib::ustring script = SparvoShell::ShellWord(CUtil::GetAppPath() + "ValidateBase.sh");
  ClearDisplay();
  DisplayLine(kTollgateMenuWhite, 7, "          Starting Base Validation");
  const int status = pxos::System(script.c_str());
  DisplayResult(status);
  // This runs only after the result has been drawn.
  pxos::System("fbctrl /dev/fb0 set blank 1");
}
