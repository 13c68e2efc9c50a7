// CSysConfig: defaults, reading "TollgateConfig.txt" and the getters.
#include "config/SysConfig.h"

#include <cstdlib>

#include "mfg/MfgData.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using Plovix::Tessel::kDbgLvlImportant;
using Plovix::Tessel::kDbgLvlVerbose;

namespace {
const char kConfigName[] = "TollgateConfig.txt";

// The text settings whose lookups trace only when found, in the file's lookup order.
struct TextKey {
  const char* key;
  // A pointer to a CSysConfig member, so one static table serves any object; ReadKeys reaches the
  // field with this->*member.
  Glib::ustring CSysConfig::*member;
  const char* trace;
};
}  // namespace

// The name is appended with no separator, so the folder text must already end in one.
Glib::ustring CSysConfig::FilePath() { return CUtil::GetAppRsrcFolder() + kConfigName; }

// These defaults stand for any integer key the file lacks, since GetInt writes a member only when
// found. Text settings start empty, which their getters report as 1.
CSysConfig::CSysConfig()
    : mTestBoot(0),
      mDebug(0x400),
      mDebugLevel(5),
      mBacklightDefault(511),
      mBacklightMin(0),
      mBacklightMax(511),
      mMicRecordingTime(4),
      mBlDimValue(0),
      mLcdCombinedTest(0),
      mSkipBoardRevValidation(false),
      mSkipBootDeviceTest(false) {
  mDebug.SetDebugLevel(kDbgLvlVerbose);
}

int CSysConfig::ReadConfigFile() {
  mDebug.DebugOut(kDbgLvlVerbose, "\n%s()\n", "ReadConfigFile");
  const Glib::ustring path = FilePath();
  // Only a regular file is a configuration (the program's folder may be on a cartridge): a FIFO
  // would block the start and a device never end.
  FILE* file = pxos::FopenRegular(path.c_str());
  if (file == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error: %s \n",
                    (Glib::ustring("Error! Unable to open system configuration file ") + path).c_str());
    return 1;
  }
  // ReadKeys sets result to 1 only for a missing "_BoardRevLevel". Every other miss is at most
  // traced, and the member keeps its default or stays empty.
  int result = 0;
  ReadKeys(file, result);
  fclose(file);
  return result;
}

// Each lookup continues where the last stopped, so asking in the file's own order reads it in one
// pass. A key placed earlier is still found after the single rewind.
void CSysConfig::ReadKeys(FILE* file, int& result) {
  auto missing = [this](const char* key) { mDebug.DebugOut(kDbgLvlImportant, "Error! Unable to find %s\n", key); };
  const struct {
    const char* key;
    int* member;
  } kInts[] = {{"_DebugLevel", &mDebugLevel},
               {"_BacklightDefault", &mBacklightDefault},
               {"_BacklightMin", &mBacklightMin},
               {"_BacklightMax", &mBacklightMax}};
  for (const auto& k : kInts) {
    // A missing integer keeps the constructor's value: with no "_BacklightMax", 511 stays.
    if (GetInt(file, k.key, *k.member) != 0) missing(k.key);
  }
  if (GetStr(file, "_BoardRevLevel", mBoardRev) == 0) {
    mDebug.DebugOut(kDbgLvlVerbose, "Expected Board Rev Level: %s\n", mBoardRev.c_str());
  } else {
    missing("_BoardRevLevel");
    mBoardRev.clear();
    result = 1;
  }
  int flag = 0;
  if (GetInt(file, "_SkipBoardRevValidation", flag) == 0) {
    // Any nonzero value sets the flag. A 0 or a missing key leaves it as it was, and nothing here
    // sets it back to false.
    if (flag != 0) mSkipBoardRevValidation = true;
  } else {
    missing("_SkipBoardRevValidation");
  }
  flag = 0;
  if (GetInt(file, "_SkipBootDeviceTest", flag) == 0) {
    if (flag != 0) mSkipBootDeviceTest = true;
  } else {
    missing("_SkipBootDeviceTest");
  }
  // Settings traced both when found and when missing: a number or a quoted text each.
  const struct {
    const char* key;
    int* number;
    Glib::ustring* text;
    const char* found;
    const char* missing;
  } kTraced[] = {
      {"_Mic_Recording_Time", &mMicRecordingTime, nullptr, "Mic_Recording_Time set to: %i\n",
       "Mic_Recording_Time access error \n"},
      {"_LCD_combined_test", &mLcdCombinedTest, nullptr, "LCD_combined_test set to: %i\n",
       "LCD_combined_test access error \n"},
      {"_Calib_Opts", nullptr, &mCalibOpts, "Calib_Opts set to: %s\n", "Calib_Opts access error \n"},
      {"_BL_dim_value", &mBlDimValue, nullptr, "BL_dim_value set to: %i\n", "BL_dim_value access error \n"},
      {"_Panel_Type", nullptr, &mPanelType, "Panel_Type set to: %s\n", "Panel_Type access error \n"},
  };
  for (const auto& k : kTraced) {
    // Each row has exactly one of number and text set, which picks GetInt or GetStr and the form
    // of the found trace.
    if (k.number != nullptr ? GetInt(file, k.key, *k.number) != 0 : GetStr(file, k.key, *k.text) != 0)
      mDebug.DebugOut(kDbgLvlImportant, "%s", k.missing);
    else if (k.number != nullptr)
      mDebug.DebugOut(kDbgLvlVerbose, k.found, *k.number);
    else
      mDebug.DebugOut(kDbgLvlVerbose, k.found, k.text->c_str());
  }

  static const TextKey kTexts[] = {
      {"_RMSAll_Limit", &CSysConfig::mRmsAllLimit, "RMSAll_Limit set to: %s\n"},
      {"_RMS_MaxAbsErr_Limit_X", &CSysConfig::mRmsMaxAbsErrLimitX, "RMS_MaxAbsErr_Limit_X set to: %s\n"},
      {"_RMS_MaxAbsErr_Limit_Y", &CSysConfig::mRmsMaxAbsErrLimitY, "RMS_MaxAbsErr_Limit_Y set to: %s\n"},
      {"_RMS_MaxAbsErr_Limit_X_L", &CSysConfig::rmsMaxAbsErrLimitX_L_, "RMS_MaxAbsErr_Limit_X_L set to: %s\n"},
      {"_RMS_MaxAbsErr_Limit_Y_L", &CSysConfig::rmsMaxAbsErrLimitY_L_, "RMS_MaxAbsErr_Limit_Y_L set to: %s\n"},
      {"_RMS_Avg_Limit", &CSysConfig::mRmsAvgLimit, "RMS_Avg_Limit set to: %s\n"},
      {"_RMS_TouchToTarget_Limit", &CSysConfig::mRmsTouchToTargetLimit, "RMS_TouchToTarget_Limit set to: %s\n"},
      {"_TR_maxX", &CSysConfig::mTrMaxX, "Maximum touch screen resistance X set to: %s\n"},
      {"_TR_minX", &CSysConfig::mTrMinX, "Minimum touch screen resistance X set to: %s\n"},
      {"_TR_maxY", &CSysConfig::mTrMaxY, "Maximum touch screen resistance Y set to: %s\n"},
      {"_TR_minY", &CSysConfig::mTrMinY, "Minimum touch screen resistance Y set to: %s\n"},
      {"_TR_touchX", &CSysConfig::mTrTouchX, "Touch resistance parameter X set to: %s\n"},
      {"_TR_touchY", &CSysConfig::mTrTouchY, "Touch resistance parameter Y set to: %s\n"},
      {"_TR_sresX", &CSysConfig::mTrSresX, "Touch resistance series resistor X set to: %s\n"},
      {"_TR_sresY", &CSysConfig::mTrSresY, "Touch resistance series resistor Y set to: %s\n"},
  };
  // GetStr clears the member before searching, so a missing or unquoted limit leaves it empty and
  // its getter returns 1.
  for (const TextKey& k : kTexts) {
    Glib::ustring& member = this->*k.member;
    if (GetStr(file, k.key, member) == 0) mDebug.DebugOut(kDbgLvlVerbose, k.trace, member.c_str());
  }
  // Reset on a miss because GetInt leaves the value untouched: a second read after the line is
  // removed gives 0, not the earlier value.
  if (GetInt(file, "_TestBoot", mTestBoot) != 0) mTestBoot = 0;
}

void CSysConfig::SetBacklightDefault(int value) {
  // A value outside the range read from the file is ignored, bounds included: with 0..511, 600
  // keeps the old default and 511 is taken.
  if (mBacklightMin <= value && value <= mBacklightMax) mBacklightDefault = value;
}

int CSysConfig::GetBacklightMin() {
  CMfgData record;
  int value = 0;
  // Exit runs on every path, including a failed Init. A calibration value of 0 or a failed read
  // falls back to the file's "_BacklightMin".
  if (record.Init() != 0) {
    mDebug.DebugOut(kDbgLvlImportant, "**** Error on mfgData.Init\r\n");
  } else if (record.GetBLCalData(value) == 0 && value != 0) {
    record.Exit();
    return value;
  }
  record.Exit();
  return mBacklightMin;
}

int CSysConfig::Text(const Glib::ustring& member, Glib::ustring& value) {
  // The copy is made even when empty, so the caller's value is cleared along with the 1.
  value = member;
  return member.empty() ? 1 : 0;
}

int CSysConfig::Positive(int member, int fallback, int& value) {
  // Only a positive value counts: "_BL_dim_value=0;" or a missing key makes GetBL_dim_value give
  // 50 and return 1.
  if (member > 0) {
    value = member;
    return 0;
  }
  value = fallback;
  return 1;
}

float CSysConfig::Real(const Glib::ustring& member) {
  // atof gives 0 for text with no leading number, so "abc" yields 0.0f just like an empty member.
  return member.empty() ? 0.0f : static_cast<float>(atof(member.c_str()));
}
