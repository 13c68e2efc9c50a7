// CPlayerProfile2. The range file holds two lines, "MinGrade=<n>" and "MaxGrade=<n>"; it is
// replaced whole through a shadow file, so a reader never sees half of a range.
#include "PlayerProfile2.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SparvoJSON/SystemData.h>
#include "pxos/FileSystem.h"

namespace {
// Kept beside the slot's profile files, in the folder GetLocalDataPath gives for that slot; read
// and replaced whole by the two methods below.
const char kRangeFile[] = "graderange.dsc";

// "<key><decimal number>" and the line's end; a number outside 32 bits is refused.
bool Number(const char* line, const char* key, int32_t& value) {
  const size_t keyLength = strlen(key);
  if (strncmp(line, key, keyLength) != 0) return false;
  const char* digits = line + keyLength;
  char* end = nullptr;
  // strtoll reports overflow only by setting errno, so errno is cleared first to see this call's
  // ERANGE alone.
  errno = 0;
  const long long number = strtoll(digits, &end, 10);
  if (end == digits || errno != 0 || number < INT32_MIN || number > INT32_MAX) return false;
  // A line written with CRLF is accepted, and a '\0' accepts a last line that has no newline.
  if (*end == '\r') ++end;
  if (*end != '\n' && *end != '\0') return false;
  value = static_cast<int32_t>(number);
  return true;
}

std::string RangePath(tPlayerID slot) {
  return (CSystemData::Instance()->GetLocalDataPath(slot, ".") + kRangeFile).raw();
}
}  // namespace

// The current player is resolved once, here, so later range reads and writes stay with that slot
// even if the selected player changes afterwards.
CPlayerProfile2::CPlayerProfile2(tPlayerID slot)
    : OZM::CPlayerProfile(slot),
      mSlot(slot == kPlayerID_CURRENT ? CSystemData::Instance()->GetCurrentPlayerID() : slot) {}

CPlayerProfile2::~CPlayerProfile2() {}

bool CPlayerProfile2::GetGradeRange(tGradeRange& range) {
  // The defaults are set before any read, so every false return leaves both ends at the grade; for
  // example, grade 4 and no file give {4, 4} and false.
  const int32_t grade = static_cast<int32_t>(GetGrade());
  range.minGrade = grade;
  range.maxGrade = grade;
  FILE* file = pxos::Fopen(RangePath(mSlot).c_str(), "r");
  if (file == nullptr) return false;
  char lines[2][64];
  // Both lines must be present; a file with one line counts as unreadable.
  const bool read =
      fgets(lines[0], sizeof(lines[0]), file) != nullptr && fgets(lines[1], sizeof(lines[1]), file) != nullptr;
  fclose(file);
  int32_t minimum = 0;
  int32_t maximum = 0;
  if (!read || !Number(lines[0], "MinGrade=", minimum) || !Number(lines[1], "MaxGrade=", maximum)) return false;
  range.minGrade = minimum;
  range.maxGrade = maximum;
  return true;
}

bool CPlayerProfile2::SetGradeRange(int32_t minimum, int32_t maximum) {
  const std::string path = RangePath(mSlot);
  // The new range goes to "<path>.new" first; the rename then swaps it in whole.
  const std::string shadow = path + ".new";
  FILE* file = pxos::Fopen(shadow.c_str(), "w");
  if (file == nullptr) return false;
  const bool written =
      fprintf(file, "MinGrade=%d\nMaxGrade=%d\n", static_cast<int>(minimum), static_cast<int>(maximum)) > 0;
  // fclose is checked too, since buffered output can fail only when it is flushed.
  const bool closed = fclose(file) == 0;
  // On any failure the shadow is removed, and the old range file stays as it was.
  if (!written || !closed || pxos::Rename(shadow.c_str(), path.c_str()) != 0) {
    pxos::Unlink(shadow.c_str());
    return false;
  }
  return true;
}
