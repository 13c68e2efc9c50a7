// Player profile: the slot's two files, their lifetime, and the shared-profile keys.
#include <SparvoJSON/PlayerProfile.h>

#include <new>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/ProfileDscFile.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "records/PlayerProfileFiles.h"

// Keys in the private profile file, read and written by PlayerProfileLocal.cpp.
const char* kPlayerProfileKey_Theme = "Theme";
const char* kPlayerProfileKey_ProfilePicture = "ProfilePicture";
const char* kPlayerProfileKey_Badges = "Badges";
const char* kPlayerProfileKey_PetOnUI = "PetOnUI";
const char* kPlayerProfileKey_DialogOption = "DialogOption";
const char* kPlayerProfileKey_Pet = "Pet";
const char* kPlayerProfileKey_ClockOnUI = "ClockOnUI";
const char* kPlayerProfileKey_SortingOption = "SortingOption";

namespace OZM {

namespace {

// A number read as all ones counts as unset: GetGrade and GetPimz map it to their no-value
// answers.
const unsigned long kPlayerProfileAllOnes = 0xFFFFFFFFul;
// Grade code for no grade on current devices.
const unsigned long kNoGrade = 255;
// Grade code that reads as no grade where early pre-K is black-listed.
const unsigned long kEarlyPreKGrade = 254;

CProfileDscFile* OpenWriteThrough(Glib::ustring const& path) {
  // A writable copy of the path, since the file constructor takes a char pointer; the buffer lives
  // only for this call.
  std::string buffer = path.raw();
  CProfileDscFile* file = new (std::nothrow) CProfileDscFile(&buffer[0]);
  // With immediate synch set, each change is written as it is made, Release writing what is left.
  if (file != nullptr) file->SetImmediateSynch(true);
  return file;
}

// Last write of what is unsaved, then the object goes.
void Release(CProfileDscFile* file) {
  // Null objects, left by a failed allocation, are skipped.
  if (file == nullptr) return;
  try {
    file->Write();
  } catch (...) {
    // Out of memory while writing: only the unsaved changes are lost.
  }
  // Deleted even when the write threw.
  delete file;
}

}  // namespace

namespace ProfileFiles {

Glib::ustring Folder(tPlayerID slot) { return CSystemData::Instance()->GetLocalDataPath(slot, "."); }
Glib::ustring SharedPath(tPlayerID slot) { return Folder(slot) + "profile.dsc"; }
Glib::ustring PrivatePath(tPlayerID slot) { return Folder(slot) + "profile_private.dsc"; }

// Example: 4294967295 fits; 4294967296 is refused, whereas a cast would store 0.
bool FitsU32(unsigned long value) { return value <= kPlayerProfileAllOnes; }

}  // namespace ProfileFiles

// --- Container ---

CPlayerProfile::CProfileContainer::CProfileContainer(tPlayerID slot) : mLocal(nullptr), mShared(nullptr), mSlot(slot) {
  mShared = OpenWriteThrough(ProfileFiles::SharedPath(slot));
  if (mShared == nullptr) {
    // Only asserts; the container keeps a null shared file, and IsValid then stays false for the
    // profile.
    BaseUtils::Instance()->Assert(0, "SparvoJSON/Src/PlayerProfile", __LINE__,
                                  "shared profile.dsc cannot be created!\n");
  }
  mLocal = OpenWriteThrough(ProfileFiles::PrivatePath(slot));
  if (mLocal == nullptr) {
    BaseUtils::Instance()->Assert(0, "SparvoJSON/Src/PlayerProfile", __LINE__,
                                  "profile_private.dsc cannot be created!\n");
  }
}

CPlayerProfile::CProfileContainer::~CProfileContainer() {
  // Private file first, then shared; each is written before being freed.
  Release(mLocal);
  Release(mShared);
}

// --- Lifetime ---

CPlayerProfile::CPlayerProfile(tPlayerID slot) : mContainer(nullptr) {
  // The current player is resolved once, so this object stays on that slot even if the current
  // player changes.
  if (slot == kPlayerID_CURRENT) slot = CSystemData::Instance()->GetCurrentPlayerID();
  mContainer = new (std::nothrow) CProfileContainer(slot);
}

CPlayerProfile::CPlayerProfile(const CPlayerProfile& other) : mContainer(nullptr) {
  // The copy opens its own file objects for the same slot, so each destructor releases only its
  // own.
  if (other.mContainer != nullptr) mContainer = new (std::nothrow) CProfileContainer(other.mContainer->GetSlotID());
}

CPlayerProfile& CPlayerProfile::operator=(const CPlayerProfile& other) {
  if (this == &other) return *this;
  // The old container is deleted first, writing its files, before the new one opens them.
  delete mContainer;
  mContainer = nullptr;
  if (other.mContainer != nullptr) mContainer = new (std::nothrow) CProfileContainer(other.mContainer->GetSlotID());
  return *this;
}

CPlayerProfile::~CPlayerProfile() { delete mContainer; }

bool CPlayerProfile::IsValid() const {
  // Both files must be open; otherwise Shared and Local return null and each accessor gives its
  // fallback.
  return mContainer != nullptr && mContainer->GetLocal() != nullptr && mContainer->GetShared() != nullptr;
}

CProfileDscFile* CPlayerProfile::Shared() const { return IsValid() ? mContainer->GetShared() : nullptr; }
CProfileDscFile* CPlayerProfile::Local() const { return IsValid() ? mContainer->GetLocal() : nullptr; }

void CPlayerProfile::Deprecated(char const* signature) const {
  Plovix::Tessel::CDebugMPI debug(ProfileFiles::kDebugModule);
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "WARNING:  Use of a deprecated function: %s\n", signature);
}

bool CPlayerProfile::Save() {
  if (!IsValid()) return false;
  // Both writes always run, so a failure of the private file does not keep the shared one
  // unwritten.
  const bool local = mContainer->GetLocal()->Write();
  const bool shared = mContainer->GetShared()->Write();
  return local && shared;
}

// --- Shared profile ---

Glib::ustring CPlayerProfile::GetName() const {
  CProfileDscFile* file = Shared();
  char const* name = file != nullptr ? file->GetName() : nullptr;
  // A null name from the file gives the empty string.
  return name != nullptr ? Glib::ustring(name) : Glib::ustring();
}

void CPlayerProfile::SetName(Glib::ustring const& name) {
  if (CProfileDscFile* file = Shared()) file->SetName(name.c_str());
}

unsigned long CPlayerProfile::GetId() const {
  CProfileDscFile* file = Shared();
  return file != nullptr ? file->GetId() : 0;
}

unsigned long CPlayerProfile::GetNumLoginsSinceLastConnect() const {
  CProfileDscFile* file = Shared();
  return file != nullptr ? file->GetNumLogins() : 0;
}

bool CPlayerProfile::SetNumLoginsSinceLastConnect(unsigned long count) {
  CProfileDscFile* file = Shared();
  // False without a shared file, for a count above 32 bits, or when the file refuses it.
  return file != nullptr && ProfileFiles::FitsU32(count) && file->SetNumLogins(static_cast<unsigned int>(count));
}

unsigned long CPlayerProfile::GetGrade() const {
  CProfileDscFile* file = Shared();
  if (file == nullptr) return 0;
  const unsigned long grade = file->GetGrade();
  CSystemData* system = CSystemData::Instance();
  // 255 means no grade on current devices and 0 on the legacy one.
  if (system->GetKobiLegacyFlag()) return (grade == kNoGrade || grade == kPlayerProfileAllOnes) ? 0 : grade;
  // Where early pre-K is black-listed, 254 and all ones read as 255: stored 254 gives 255, stored
  // 3 gives 3.
  if (system->GetEarlyPreKBlackListed())
    return (grade == kEarlyPreKGrade || grade == kPlayerProfileAllOnes) ? kNoGrade : grade;
  return grade;
}

void CPlayerProfile::SetGrade(unsigned long grade) {
  CProfileDscFile* file = Shared();
  // Returns nothing, so a missing file or a value too wide is dropped without notice.
  if (file != nullptr && ProfileFiles::FitsU32(grade)) file->SetGrade(static_cast<unsigned int>(grade));
}

unsigned long CPlayerProfile::GetPimz() const {
  Deprecated("unsigned long OZM::CPlayerProfile::GetPimz() const");
  CProfileDscFile* file = Shared();
  if (file == nullptr) return 0;
  const unsigned long points = file->GetPoints();
  // All ones means no points and reads as 0.
  return points == kPlayerProfileAllOnes ? 0 : points;
}

unsigned long CPlayerProfile::GetNumPimzEarnedSinceLastConnect() const {
  Deprecated("unsigned long OZM::CPlayerProfile::GetNumPimzEarnedSinceLastConnect() const");
  CProfileDscFile* file = Shared();
  // Reads the same points field as GetPimz, without mapping all ones to 0.
  return file != nullptr ? file->GetPoints() : 0;
}

bool CPlayerProfile::SetPimz(unsigned long points) {
  Deprecated("bool OZM::CPlayerProfile::SetPimz(unsigned long)");
  CProfileDscFile* file = Shared();
  return file != nullptr && ProfileFiles::FitsU32(points) && file->SetPoints(static_cast<unsigned int>(points));
}

}  // namespace OZM
