// CAppConfig: a per-test configuration file (key=value; lines) kept open between lookups,
// whose values are read as text, integers or reals; integers can be checked against a range.
#pragma once
#include <cstdio>

#include <glibmm/ustring.h>

#include "Plovix/Tessel/DebugMPI.h"

class CAppConfig {
 public:
  CAppConfig();
  ~CAppConfig();
  CAppConfig(const CAppConfig&) = delete;
  CAppConfig& operator=(const CAppConfig&) = delete;

  void SetDebugLevel(Plovix::Tessel::tDebugLevel level);
  int OpenConfigFile(const char* path);  // 0, or 1
  int CloseConfigFile();                 // fclose's result

  // Each gives 0, or 1 when the key is missing (or, below, the value unusable).
  int ReadLabel(const char* key, Glib::ustring& value);
  int GetStr(const char* key, Glib::ustring& value);  // 1 too without a pair of double quotes
  int GetFloat(const char* key, double& value);
  int GetInt(const char* key, int& value);
  int GetInt(const char* key, int& value, int min, int max);  // 1 too outside min..max (value kept)

 private:
  bool FindValue(const char* key, Glib::ustring& raw);

  Plovix::Tessel::CDebugMPI mDebug;
  FILE* mFile;
};
