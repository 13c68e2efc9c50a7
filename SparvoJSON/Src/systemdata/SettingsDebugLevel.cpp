// Device settings: the debug level kept in /var/loglevel.
#include <cctype>
#include <cstdio>

#include <SparvoJSON/System.h>
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

namespace OZM {

namespace {
char const* const kLevelFile = "/var/loglevel";
const unsigned long kDefaultLevel = 3;
const unsigned long kLowestLevel = 1;
const unsigned long kHighestLevel = 5;
const unsigned short kSettingsModule = 641;
const unsigned short kLevelModule = 640;

bool InRange(unsigned long level) { return level >= kLowestLevel && level <= kHighestLevel; }

// One unsigned decimal number, as a text stream reads it, that must be followed by at least
// one more character. Garbage, a sign, an overflow or a level outside 1 to 5 gives the default.
unsigned long ParseLevel(char const* text, size_t length) {
  size_t i = 0;
  while (i < length && isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < length && text[i] == '+') ++i;
  size_t digits = i;
  unsigned long level = 0;
  for (; i < length && isdigit(static_cast<unsigned char>(text[i])); ++i) {
    level = level * 10 + static_cast<unsigned long>(text[i] - '0');
    if (level > kHighestLevel) level = kHighestLevel + 1;  // stays out of range, never overflows
  }
  bool read = i > digits && i < length;
  return read && InRange(level) ? level : kDefaultLevel;
}
}  // namespace

unsigned long CSystem::GetFRDebugLevel() const {
  FILE* file = pxos::Fopen(kLevelFile, "r");
  if (file == nullptr) return kDefaultLevel;
  char text[64];
  size_t length = fread(text, 1, sizeof(text), file);
  fclose(file);
  return ParseLevel(text, length);
}

Plovix::Tessel::tErrType CSystem::SetFRDebugLevel(unsigned long level) {
  // A level the debug service does not know would silence or flood every output.
  if (!InRange(level)) {
    Plovix::Tessel::CDebugMPI debug(kSettingsModule);
    debug.DebugOut(Plovix::Tessel::kDbgLvlCritical,
                   "OZM::CSystem::SetFRDebugLevel( %lu ): out of range [%lu, %lu], nothing changed\n", level,
                   kLowestLevel, kHighestLevel);
    return Plovix::Tessel::kInvalidParamErr;
  }
  // Replaced whole: a crash in the middle never leaves a file that reads as the default.
  FILE* file = Plovix::Tessel::fopenAtomic(kLevelFile, "w");
  if (file != nullptr) {
    fprintf(file, "%lu\n", level);
    Plovix::Tessel::fcloseAtomic(file);
  }
  Plovix::Tessel::CDebugMPI debug(kLevelModule);
  debug.SetMasterDebugLevel(static_cast<Plovix::Tessel::tDebugLevel>(level));
  return Plovix::Tessel::kNoErr;
}

}  // namespace OZM
