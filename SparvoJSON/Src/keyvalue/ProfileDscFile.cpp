// Player profile description file.
#include <SparvoJSON/ProfileDscFile.h>

#include <SparvoJSON/PkgPathBase.h>

namespace {
// Sentinel that GetUInt results are compared against; ZeroWhenAbsent and NewProfile treat this
// value as a key with no stored number.
const unsigned int kProfileDscFileAllOnes = 0xFFFFFFFFu;
// Size of the stack buffer that the path resolver fills before Open.
const int kProfileDscFileMaxPath = 256;

// Keeps the sentinel out of sums. For example, Points 5 with TotalPoints absent gives 5 + 0 = 5
// rather than wrapping past all-ones.
unsigned int ZeroWhenAbsent(unsigned int n) { return n == kProfileDscFileAllOnes ? 0 : n; }
}  // namespace

CProfileDscFile::CProfileDscFile() {}

CProfileDscFile::CProfileDscFile(tDeviceVolumeId volume, unsigned char slot, CPkgPathBase* resolver) {
  // Used only when the caller passes no resolver; it lives just for this constructor call.
  CPkgPathBase fallback;
  char path[kProfileDscFileMaxPath];
  (resolver != nullptr ? resolver : &fallback)
      ->GetProfileDir(path, kProfileDscFileMaxPath, slot, volume, "profile.dsc");
  // Afterwards, IsValid reports whether the loaded content has a non-empty Name.
  Open(path);
}

CProfileDscFile::CProfileDscFile(char* path) { Open(path); }

CProfileDscFile::~CProfileDscFile() {}

bool CProfileDscFile::IsValid() const {
  char const* name = GetName();
  // A Name key that is absent (null) and one that is present but empty both count as invalid.
  return name != nullptr && name[0] != '\0';
}

char const* CProfileDscFile::GetName() const { return GetStr("Name"); }
unsigned int CProfileDscFile::GetId() const { return GetUInt("ID"); }
unsigned int CProfileDscFile::GetPoints() const { return GetUInt("Points"); }
unsigned int CProfileDscFile::GetTotalPoints() const { return GetUInt("TotalPoints"); }
unsigned int CProfileDscFile::GetNumLogins() const { return GetUInt("NumLoginsSinceLastConnect"); }
unsigned int CProfileDscFile::GetAge() const { return GetUInt("Age"); }
unsigned int CProfileDscFile::GetGrade() const { return GetUInt("Grade"); }

bool CProfileDscFile::SetName(char const* name) { return SetStr("Name", name); }
bool CProfileDscFile::SetId(unsigned int id) { return SetUInt("ID", id); }
bool CProfileDscFile::SetPoints(unsigned int points) { return SetUInt("Points", points); }
bool CProfileDscFile::SetTotalPoints(unsigned int points) { return SetUInt("TotalPoints", points); }
bool CProfileDscFile::SetNumLogins(unsigned int logins) { return SetUInt("NumLoginsSinceLastConnect", logins); }
bool CProfileDscFile::SetAge(unsigned int age) { return SetUInt("Age", age); }
bool CProfileDscFile::SetGrade(unsigned int grade) { return SetUInt("Grade", grade); }

// Stores 0 under TotalPoints rather than removing the key.
bool CProfileDscFile::ResetTotalPoints() { return SetTotalPoints(0); }

bool CProfileDscFile::ResetPoints(bool addToTotal) {
  // A profile without Points returns false and leaves TotalPoints as it was.
  if (!HasKey("Points")) return false;
  // Points 5 and TotalPoints 20 give TotalPoints 25, then Points 0. The unsigned sum wraps on
  // overflow, and only the SetPoints result is returned.
  if (addToTotal) SetTotalPoints(ZeroWhenAbsent(GetPoints()) + ZeroWhenAbsent(GetTotalPoints()));
  return SetPoints(0);
}

bool CProfileDscFile::ResetNumLogins() {
  // An absent counter is not created; the call just reports false.
  if (!HasKey("NumLoginsSinceLastConnect")) return false;
  return SetNumLogins(0);
}

bool CProfileDscFile::NewProfile(char const* name, unsigned int id, unsigned int points) {
  // Id 0 asks for the next id after the stored one. It is read before Clear, because Clear
  // discards the current content.
  if (id == 0) {
    id = GetId() + 1;  // an absent ID reads as all-ones, so the first id is 0
    // TotalPoints is zeroed only when the file already holds a value for it.
    if (GetTotalPoints() != kProfileDscFileAllOnes) ResetTotalPoints();
  }
  Clear();
  // The && chain stops at the first failure, so a failed SetId leaves Name and Points unset.
  return SetId(id) && SetName(name) && SetPoints(points);
}
