// CPlayerProfile2. The range file holds two lines, "MinGrade=<n>" and "MaxGrade=<n>"; it is
// replaced whole through a shadow file, so a reader never sees half of a range.
#include "PlayerProfile2.h"

#include <cstdio>
#include <string>

#include "SystemData.h"
#include "pxos/FileSystem.h"

namespace {
const char kRangeFile[] = "graderange.dsc";

std::string RangePath(tPlayerID slot) {
  return (CSystemData::Instance()->GetLocalDataPath(slot, ".") + kRangeFile).raw();
}
}  // namespace

// kPlayerID_CURRENT is resolved once here, so later path lookups keep the player current at
// construction.
CPlayerProfile2::CPlayerProfile2(tPlayerID slot)
    : OZM::CPlayerProfile(slot),
      mSlot(slot == kPlayerID_CURRENT ? CSystemData::Instance()->GetCurrentPlayerID() : slot) {}

CPlayerProfile2::~CPlayerProfile2() {}

// Both bounds start at the profile's grade, so a false return (no file, or fewer than two numbers)
// still leaves grade..grade.
bool CPlayerProfile2::GetGradeRange(tGradeRange& range) {
  const int32_t grade = static_cast<int32_t>(GetGrade());
  range.minGrade = grade;
  range.maxGrade = grade;
  FILE* file = pxos::Fopen(RangePath(mSlot).c_str(), "r");
  if (file == nullptr) return false;
  int minimum = 0;
  int maximum = 0;
  // Both fields must match; a file holding only "MinGrade=3" gives 1 and is refused.
  const bool read = fscanf(file, "MinGrade=%d\nMaxGrade=%d", &minimum, &maximum) == 2;
  fclose(file);
  if (!read) return false;
  range.minGrade = minimum;
  range.maxGrade = maximum;
  return true;
}

bool CPlayerProfile2::SetGradeRange(int32_t minimum, int32_t maximum) {
  const std::string path = RangePath(mSlot);
  const std::string shadow = path + ".new";
  FILE* file = pxos::Fopen(shadow.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = fprintf(file, "MinGrade=%d\nMaxGrade=%d\n", static_cast<int>(minimum), static_cast<int>(maximum)) > 0;
  const bool closed = fclose(file) == 0;
  // The shadow replaces the range file only after a clean write and close; otherwise it is
  // unlinked and the old range stays.
  if (!written || !closed || pxos::Rename(shadow.c_str(), path.c_str()) != 0) {
    pxos::Unlink(shadow.c_str());
    return false;
  }
  return true;
}
