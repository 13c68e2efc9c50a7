// CAppConfig: lookups by key prefix from where the previous one stopped, wrapping once.
#include "config/AppConfig.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {
// Prefixed to every error and value trace of the typed getters below.
const int kLineSize = 80;  // 79 characters and the terminator
const char kTag[] = "[CameraTestApp]";

// The raw value when the line begins with `key`, is longer, and holds '=' then ';'.
bool MatchLine(const char* line, const char* key, Glib::ustring& raw) {
  // The key is a prefix: key "_Gain" also matches a line "_GainMax=3;". A line must start with
  // '_', so a key without one never matches. The value is the text from the first '=' on the line
  // to the next ';', so "_Gain= 4 ;x" gives " 4 ".
  const size_t n = strlen(key);
  if (line[0] != '_' || strncmp(line, key, n) != 0 || strlen(line) <= n) return false;
  const char* equals = strchr(line, '=');
  if (equals == nullptr) return false;
  const char* end = strchr(equals + 1, ';');
  if (end == nullptr) return false;
  raw = std::string(equals + 1, end);
  return true;
}
}  // namespace

CAppConfig::CAppConfig() : mDebug(1024), mFile(nullptr) {}

CAppConfig::~CAppConfig() {
  if (mFile != nullptr) fclose(mFile);
}

void CAppConfig::SetDebugLevel(tDebugLevel level) {
  mDebug.SetDebugLevel(level);
  mDebug.DebugOut(kDbgLvlCritical, "%s -- debug level: %d \n", "SetDebugLevel",
                  static_cast<int>(mDebug.GetDebugLevel()));
}

int CAppConfig::OpenConfigFile(const char* path) {
  mDebug.DebugOut(kDbgLvlVerbose, "%s()\n", "OpenConfigFile");
  // Reopening closes the earlier file first. On failure mFile stays null, and every lookup then
  // reports the key as missing.
  if (mFile != nullptr) fclose(mFile);
  // Only a regular file is a configuration file: a folder holds no lines, a FIFO would block
  // and a device never end.
  mFile = path != nullptr ? pxos::FopenRegular(path) : nullptr;
  if (mFile == nullptr) {
    const std::string text = std::string("Error! Unable to open the configuration file ") + (path ? path : "");
    mDebug.DebugOut(kDbgLvlCritical, "Error: %s \n", text.c_str());
    return 1;
  }
  return 0;
}

int CAppConfig::CloseConfigFile() {
  // With nothing open, EOF comes back without touching any stream, so a second close returns EOF.
  if (mFile == nullptr) return EOF;
  const int result = fclose(mFile);
  mFile = nullptr;
  return result;
}

bool CAppConfig::FindValue(const char* key, Glib::ustring& raw) {
  if (mFile == nullptr || key == nullptr || key[0] == '\0') return false;
  char line[kLineSize];
  // The search starts where the previous lookup left the stream and rewinds once at the end. Keys
  // asked in file order are found in one pass; an absent key reads the rest of the file and then
  // the whole file, leaving the stream at its end.
  bool wrapped = false;
  bool continuation = false;  // the rest of a line longer than 79 characters
  for (;;) {
    if (fgets(line, sizeof(line), mFile) == nullptr) {
      if (wrapped) return false;
      wrapped = true;
      continuation = false;
      rewind(mFile);
      continue;
    }
    // fgets gives at most 79 characters, so a 200-character line arrives as 79, 79 and 42. Only
    // the first piece, which has no newline, is matched; the two after it are skipped as
    // fragments.
    const bool fragment = continuation;
    continuation = strchr(line, '\n') == nullptr;
    if (!fragment && MatchLine(line, key, raw)) return true;
  }
}

int CAppConfig::ReadLabel(const char* key, Glib::ustring& value) {
  value.clear();
  Glib::ustring raw;
  if (!FindValue(key, raw)) return 1;
  value = raw;
  mDebug.DebugOut(kDbgLvlVerbose, "valStr: %s\n", value.c_str());
  return 0;
}

int CAppConfig::GetStr(const char* key, Glib::ustring& value) {
  value.clear();
  Glib::ustring raw;
  if (ReadLabel(key, raw) != 0) {
    mDebug.DebugOut(kDbgLvlCritical, "%s Error! Unable to find %s\n", kTag, key ? key : "");
    return 1;
  }
  // The value is what lies between the first two double quotes: raw ` "abc" x` gives abc. Without
  // a closing quote, 1 comes back with value empty and, unlike a missing key, nothing traced.
  const std::string& text = raw.raw();
  const size_t open = text.find('"');
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  if (close == std::string::npos) return 1;
  value = text.substr(open + 1, close - open - 1);
  mDebug.DebugOut(kDbgLvlValuable, "%s %s() -- %s: %s\n", kTag, "GetStr", key, value.c_str());
  return 0;
}

int CAppConfig::GetFloat(const char* key, double& value) {
  Glib::ustring raw;
  if (ReadLabel(key, raw) != 0) {
    mDebug.DebugOut(kDbgLvlCritical, "%s Error! Unable to find %s\n", kTag, key ? key : "");
    return 1;
  }
  // atof and atoi read only leading number text, so "12abc" gives 12 and "x" gives 0, both
  // returned as found.
  value = atof(raw.c_str());
  mDebug.DebugOut(kDbgLvlValuable, "%s %s() -- %s: %.3f\n", kTag, "GetFloat", key, value);
  return 0;
}

int CAppConfig::GetInt(const char* key, int& value) {
  Glib::ustring raw;
  if (ReadLabel(key, raw) != 0) {
    mDebug.DebugOut(kDbgLvlCritical, "%s Error! Unable to find %s\n", kTag, key ? key : "");
    return 1;
  }
  value = atoi(raw.c_str());
  mDebug.DebugOut(kDbgLvlValuable, "%s %s() -- %s: %d\n", kTag, "GetInt", key, value);
  return 0;
}

int CAppConfig::GetInt(const char* key, int& value, int min, int max) {
  if (GetInt(key, value) != 0) return 1;
  // Both bounds are inclusive: with min 0 and max 511, 511 passes and 512 fails.
  if (value < min || value > max) {
    mDebug.DebugOut(kDbgLvlCritical, "%s Error! %s Value is out of range ... min: %d, max: %d\n", kTag, key, min, max);
    return 1;
  }
  return 0;
}
