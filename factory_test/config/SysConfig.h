// CSysConfig: the line-wide settings of "TollgateConfig.txt" in the resource folder, with
// their defaults, and the rewrite of the boot-test setting.
#pragma once
#include <glibmm/ustring.h>
#include <cstdio>

#include "Plovix/Tessel/DebugMPI.h"

class CSysConfig {
 public:
  CSysConfig();
  CSysConfig(const CSysConfig&) = delete;
  CSysConfig& operator=(const CSysConfig&) = delete;

  // 0 when the file opened and "_BoardRevLevel" was found, else 1.
  int ReadConfigFile();
  // Rewrites the "_TestBoot" line (or adds one); 0, or 1 when the file can't be rewritten.
  int WriteConfigFile(int value);

  // Lookups on the open file, each going on from where the last one stopped and wrapping
  // once; 0 found, 1 not. ReadLabel and GetStr clear `value` first; GetInt and GetFloat
  // write it only when found.
  int ReadLabel(FILE* file, const char* key, Glib::ustring& value);
  int GetStr(FILE* file, const char* key, Glib::ustring& value);
  int GetInt(FILE* file, const char* key, int& value);
  int GetFloat(FILE* file, const char* key, double& value);

  int GetDebugLevel() { return mDebugLevel; }
  int GetBacklightDefault() { return mBacklightDefault; }
  void SetBacklightDefault(int value);
  int GetBacklightMin();
  int GetBacklightMax() { return mBacklightMax; }
  int GetValidBoardRev(Glib::ustring& value) { return Text(mBoardRev, value); }
  int GetMic_Recording_Time(int& value) { return Positive(mMicRecordingTime, 0, value); }
  int GetLCD_combined_test(int& value) { return Positive(mLcdCombinedTest, 0, value); }
  int GetBL_dim_value(int& value) { return Positive(mBlDimValue, 50, value); }
  int GetCalib_Opts(Glib::ustring& value) { return Text(mCalibOpts, value); }
  int GetPanel_Type(Glib::ustring& value) { return Text(mPanelType, value); }
  int GetRMSAllLimit(Glib::ustring& value) { return Text(mRmsAllLimit, value); }
  int GetRMSAvgLimit(Glib::ustring& value) { return Text(mRmsAvgLimit, value); }
  int GetRMSMaxAbsErrLimit(Glib::ustring& value) { return Text(mRmsMaxAbsErrLimit, value); }
  int GetRMSMaxAbsErrLimitX(Glib::ustring& value) { return Text(mRmsMaxAbsErrLimitX, value); }
  int GetRMSMaxAbsErrLimitY(Glib::ustring& value) { return Text(mRmsMaxAbsErrLimitY, value); }
  int GetRMSMaxAbsErrLimitX_L(Glib::ustring& value) { return Text(rmsMaxAbsErrLimitX_L_, value); }
  int GetRMSMaxAbsErrLimitY_L(Glib::ustring& value) { return Text(rmsMaxAbsErrLimitY_L_, value); }
  int GetRMSTouchToTargetLimit(Glib::ustring& value) { return Text(mRmsTouchToTargetLimit, value); }
  float GetTR_maxX() { return Real(mTrMaxX); }
  float GetTR_minX() { return Real(mTrMinX); }
  float GetTR_maxY() { return Real(mTrMaxY); }
  float GetTR_minY() { return Real(mTrMinY); }
  float GetTR_touchX() { return Real(mTrTouchX); }
  float GetTR_touchY() { return Real(mTrTouchY); }
  float GetTR_sresX() { return Real(mTrSresX); }
  float GetTR_sresY() { return Real(mTrSresY); }
  bool SkipBoardRevValidation() { return mSkipBoardRevValidation; }

  int GetTestBoot() const { return mTestBoot; }  // the boot test setting as read

 private:
  static Glib::ustring FilePath();  // the resource folder's "TollgateConfig.txt"
  static int Text(const Glib::ustring& member, Glib::ustring& value);
  static int Positive(int member, int fallback, int& value);
  static float Real(const Glib::ustring& member);
  // Finds the next line holding `key`=...; copies the text between '=' and ';'.
  bool FindValue(FILE* file, const char* key, Glib::ustring& raw);
  void ReadKeys(FILE* file, int& result);

  int mTestBoot;
  Plovix::Tessel::CDebugMPI mDebug;
  int mDebugLevel;
  int mBacklightDefault;
  int mBacklightMin;
  int mBacklightMax;
  Glib::ustring mBoardRev;
  int mMicRecordingTime;
  int mBlDimValue;
  int mLcdCombinedTest;
  Glib::ustring mCalibOpts;
  Glib::ustring mPanelType;
  Glib::ustring mRmsAllLimit;
  Glib::ustring mRmsAvgLimit;
  Glib::ustring mRmsMaxAbsErrLimit;  // never in the file
  Glib::ustring mRmsMaxAbsErrLimitX;
  Glib::ustring mRmsMaxAbsErrLimitY;
  Glib::ustring rmsMaxAbsErrLimitX_L_;
  Glib::ustring rmsMaxAbsErrLimitY_L_;
  Glib::ustring mRmsTouchToTargetLimit;
  bool mSkipBoardRevValidation;
  bool mSkipBootDeviceTest;
  Glib::ustring mTrMaxX;
  Glib::ustring mTrMinX;
  Glib::ustring mTrMaxY;
  Glib::ustring mTrMinY;
  Glib::ustring mTrTouchX;
  Glib::ustring mTrTouchY;
  Glib::ustring mTrSresX;
  Glib::ustring mTrSresY;
};
