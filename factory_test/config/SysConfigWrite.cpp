// CSysConfig::WriteConfigFile: the "_TestBoot" line replaced through a shadow file renamed
// over the configuration, so the other lines keep their bytes whatever the new length.
#include "config/SysConfig.h"

#include <unistd.h>
#include <cstdio>
#include <string>

#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using Plovix::Tessel::kDbgLvlImportant;
using Plovix::Tessel::kDbgLvlVerbose;

namespace {
const char kTestBootKey[] = "_TestBoot";

bool ReadAll(FILE* file, std::string& out) {
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) out.append(chunk, got);
  return ferror(file) == 0;
}

// The text with the first line that begins with "_TestBoot" replaced, or the line added.
std::string WithTestBoot(const std::string& text, int value) {
  const std::string line = std::string(kTestBootKey) + "=" + std::to_string(value) + ";\n";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(start, sizeof(kTestBootKey) - 1, kTestBootKey) == 0)
      return text.substr(0, start) + line + text.substr(end);
    start = end;
  }
  // A last line without its newline keeps its own line.
  return text + (text.empty() || text.back() == '\n' ? "" : "\n") + line;
}
}  // namespace

int CSysConfig::WriteConfigFile(int value) {
  mDebug.DebugOut(kDbgLvlVerbose, "\n%s()\n", "WriteConfigFile");
  mDebug.DebugOut(kDbgLvlVerbose, "\n********WRITE CONFIG FILE %d**********\n", value);
  const std::string path = FilePath().raw();
  const std::string error = "Error! Unable to open system configuration file " + path;
  // A FIFO, a device or a folder at the name is no configuration: refused, and never rewritten.
  FILE* in = pxos::FopenRegular(path.c_str());
  if (in == nullptr) {
    mDebug.DebugOut(kDbgLvlImportant, "Error: %s \n", error.c_str());
    return 1;
  }
  std::string text;
  const bool read = ReadAll(in, text);
  fclose(in);
  if (!read) {
    mDebug.DebugOut(kDbgLvlImportant, "Error: %s \n", error.c_str());
    return 1;
  }
  const std::string updated = WithTestBoot(text, value);
  const std::string shadow = path + ".atomic";
  FILE* out = CUtil::CreateShadowFile(shadow.c_str(), "w");
  bool ok = out != nullptr;
  if (ok) {
    ok = fwrite(updated.data(), 1, updated.size(), out) == updated.size();
    ok = fflush(out) == 0 && fsync(fileno(out)) == 0 && ok;
    ok = fclose(out) == 0 && ok;
  }
  if (!ok || pxos::Rename(shadow.c_str(), path.c_str()) != 0) {
    pxos::Unlink(shadow.c_str());
    mDebug.DebugOut(kDbgLvlImportant, "Error: %s \n", error.c_str());
    return 1;
  }
  pxos::System("sync");
  return 0;
}
