// CSysConfig: the line-wide settings of "TollgateConfig.txt" in the resource folder, with
// their defaults, and the rewrite of the boot-test setting.
#pragma once
#include <cstdio>
#include <glibmm/ustring.h>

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

  int GetDebugLevel() { return debugLevel_; }
  int GetBacklightDefault() { return backlightDefault_; }
  void SetBacklightDefault(int value);
  int GetBacklightMin();
  int GetBacklightMax() { return backlightMax_; }
  int GetValidBoardRev(Glib::ustring& value) { return Text(boardRev_, value); }
  int GetMic_Recording_Time(int& value) { return Positive(micRecordingTime_, 0, value); }
  int GetLCD_combined_test(int& value) { return Positive(lcdCombinedTest_, 0, value); }
  int GetBL_dim_value(int& value) { return Positive(blDimValue_, 50, value); }
  int GetCalib_Opts(Glib::ustring& value) { return Text(calibOpts_, value); }
  int GetPanel_Type(Glib::ustring& value) { return Text(panelType_, value); }
  int GetRMSAllLimit(Glib::ustring& value) { return Text(rmsAllLimit_, value); }
  int GetRMSAvgLimit(Glib::ustring& value) { return Text(rmsAvgLimit_, value); }
  int GetRMSMaxAbsErrLimit(Glib::ustring& value) { return Text(rmsMaxAbsErrLimit_, value); }
  int GetRMSMaxAbsErrLimitX(Glib::ustring& value) { return Text(rmsMaxAbsErrLimitX_, value); }
  int GetRMSMaxAbsErrLimitY(Glib::ustring& value) { return Text(rmsMaxAbsErrLimitY_, value); }
  int GetRMSMaxAbsErrLimitX_L(Glib::ustring& value) { return Text(rmsMaxAbsErrLimitX_L_, value); }
  int GetRMSMaxAbsErrLimitY_L(Glib::ustring& value) { return Text(rmsMaxAbsErrLimitY_L_, value); }
  int GetRMSTouchToTargetLimit(Glib::ustring& value) { return Text(rmsTouchToTargetLimit_, value); }
  float GetTR_maxX() { return Real(trMaxX_); }
  float GetTR_minX() { return Real(trMinX_); }
  float GetTR_maxY() { return Real(trMaxY_); }
  float GetTR_minY() { return Real(trMinY_); }
  float GetTR_touchX() { return Real(trTouchX_); }
  float GetTR_touchY() { return Real(trTouchY_); }
  float GetTR_sresX() { return Real(trSresX_); }
  float GetTR_sresY() { return Real(trSresY_); }
  bool SkipBoardRevValidation() { return skipBoardRevValidation_; }

  int GetTestBoot() const { return testBoot_; }  // the boot test setting as read

 private:
  static Glib::ustring FilePath();  // the resource folder's "TollgateConfig.txt"
  static int Text(const Glib::ustring& member, Glib::ustring& value);
  static int Positive(int member, int fallback, int& value);
  static float Real(const Glib::ustring& member);
  // Finds the next line holding `key`=...; copies the text between '=' and ';'.
  bool FindValue(FILE* file, const char* key, Glib::ustring& raw);
  void ReadKeys(FILE* file, int& result);

  int testBoot_;
  Plovix::Tessel::CDebugMPI debug_;
  int debugLevel_;
  int backlightDefault_;
  int backlightMin_;
  int backlightMax_;
  Glib::ustring boardRev_;
  int micRecordingTime_;
  int blDimValue_;
  int lcdCombinedTest_;
  Glib::ustring calibOpts_;
  Glib::ustring panelType_;
  Glib::ustring rmsAllLimit_;
  Glib::ustring rmsAvgLimit_;
  Glib::ustring rmsMaxAbsErrLimit_;  // never in the file
  Glib::ustring rmsMaxAbsErrLimitX_;
  Glib::ustring rmsMaxAbsErrLimitY_;
  Glib::ustring rmsMaxAbsErrLimitX_L_;
  Glib::ustring rmsMaxAbsErrLimitY_L_;
  Glib::ustring rmsTouchToTargetLimit_;
  bool skipBoardRevValidation_;
  bool skipBootDeviceTest_;
  Glib::ustring trMaxX_;
  Glib::ustring trMinX_;
  Glib::ustring trMaxY_;
  Glib::ustring trMinY_;
  Glib::ustring trTouchX_;
  Glib::ustring trTouchY_;
  Glib::ustring trSresX_;
  Glib::ustring trSresY_;
};
