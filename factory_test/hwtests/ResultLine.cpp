// Reading the first line of a companion script's result file.
#include "hwtests/ResultLine.h"

#include <cstdio>
#include <vector>

#include "pxos/FileSystem.h"

bool ReadResultLine(const char* path, int max, std::string& line, Plovix::Tessel::CDebugMPI& debug) {
  line.clear();
  FILE* f = pxos::Fopen(path, "r");
  if (f == nullptr) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlImportant, "Error! Unable to open file %s\n", path);
    return false;
  }
  // The buffer holds up to max characters plus the terminator, and fgets is given max + 1, so it
  // stops at max characters or after the first newline. For example, with max 20 a 30-character
  // line yields only its first 20 characters, and no newline.
  std::vector<char> text(static_cast<size_t>(max) + 1, '\0');
  // A file that opens but is empty makes fgets return null, so it takes the "read" error path
  // rather than yielding an empty line.
  const bool read = fgets(text.data(), max + 1, f) != nullptr;
  fclose(f);
  if (!read) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlImportant, "Error! read file %s\n", path);
    return false;
  }
  line = text.data();
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "%s\n", line.c_str());
  return true;
}
