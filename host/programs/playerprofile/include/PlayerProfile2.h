// The device's outside profile library, as the script plug-in uses it: a player profile of
// the data library that also keeps the player's grade range, in a file of its own beside the
// slot's profile files ("graderange.dsc").
#pragma once
#include <cstdint>

#include <SparvoJSON/PlayerProfile.h>

#define PLAYERPROFILE2_API __attribute__((visibility("default")))

struct tGradeRange {
  int32_t minGrade;
  int32_t maxGrade;
};

class PLAYERPROFILE2_API CPlayerProfile2 : public OZM::CPlayerProfile {
 public:
  // kPlayerID_CURRENT stands for the player selected in the settings.
  explicit CPlayerProfile2(tPlayerID slot);
  ~CPlayerProfile2();
  CPlayerProfile2(const CPlayerProfile2&) = delete;
  CPlayerProfile2& operator=(const CPlayerProfile2&) = delete;

  // The stored range; without one (or with an unreadable file) both ends are the player's
  // grade and the result is false.
  bool GetGradeRange(tGradeRange& range);
  // Writes the range whole (through a shadow file); true when it was written.
  bool SetGradeRange(int32_t minimum, int32_t maximum);

 private:
  tPlayerID mSlot;
};
