// Player profile: starting a fresh profile in a slot, and emptying a slot.
#include <cstdio>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/PlayerProfile.h>
#include <SparvoJSON/ProfileDscFile.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoJSON/TesselInterface.h>
#include "pxos/FileSystem.h"
#include "records/PlayerProfileFiles.h"

namespace OZM {

namespace {

// Saved data of the slot's local folder that goes with the profile.
char const* const kSlotFiles[] = {"petapp.tmss", "slot00.tmss", "slot01.tmss", "slot02.tmss", "Milestones.json"};

// Recreates the slot's usage log holding nothing but a fresh header.
void RecreateLog(Glib::ustring const& folder, tPlayerID slot) {
  BaseUtils* utils = BaseUtils::Instance();
  const Glib::ustring path = folder + "profile.log";
  utils->RM(path);
  utils->CreateFile(path);
  FILE* stream = pxos::FopenWritable(path.c_str(), "rb+");
  if (stream == nullptr) return;
  CLogFile::Instance()->InitLogFile(stream, slot);
  fclose(stream);
}

}  // namespace

bool CPlayerProfile::NewProfile(Glib::ustring const& name) {
  if (!IsValid()) return false;
  const bool local = mContainer->GetLocal()->NewProfile(name.c_str(), 0, 0);
  const bool shared = mContainer->GetShared()->NewProfile(name.c_str(), 0, 0);
  LogData::Sparvo::CNewUser record(GetId());
  CLogFile::Instance()->Append(record);
  return local && shared;
}

bool CPlayerProfile::RemoveProfile() {
  // Only a player slot can be emptied: the shared "All" folder, say, holds everyone's data.
  if (mContainer != nullptr && static_cast<uint32_t>(mContainer->GetSlotID()) > kPlayerID_2) return false;
  SetName("");
  SetGrade(255);
  SetU32ByName_Local(kPlayerProfileKey_Badges, 0);
  Save();
  if (mContainer == nullptr) return false;

  tPlayerID slot = mContainer->GetSlotID();
  BaseUtils* utils = BaseUtils::Instance();
  CSystemData* system = CSystemData::Instance();
  utils->RM(ProfileFiles::PrivatePath(slot));

  const Glib::ustring local = ProfileFiles::Folder(slot);
  utils->RMDirs(local);
  for (char const* name : kSlotFiles) utils->RM(local + name);

  const Glib::ustring upload = system->GetDataPath() + "Uploads/" + utils->itoa(slot) + "/";
  utils->RMDirs(upload);
  utils->RM(upload + "trailerlog.csv");
  RecreateLog(upload, slot);

  utils->EnumFolder(system->GetDownloadsPath(), &CPlayerProfile::RemoveProfileAccess, BaseUtils::kSelectFolders, &slot);
  utils->EnumFolder(system->GetProgramFilesPath(), &CPlayerProfile::RemoveProfileAccess, BaseUtils::kSelectFolders,
                    &slot);
  return true;
}

unsigned char CPlayerProfile::RemoveProfileAccess(Glib::ustring const& folder, void* slot) {
  if (slot == nullptr) return 1;
  const unsigned long removed = static_cast<unsigned long>(static_cast<uint32_t>(*static_cast<tPlayerID*>(slot)));
  CMetaInfo meta(folder);
  if (!meta.IsValid() || meta.GetDeviceAccess() == 1) return 1;
  unsigned long* slots = nullptr;
  const unsigned long count = meta.GetProfileAccess(slots);
  if (slots == nullptr) return 1;
  std::vector<unsigned long> kept;
  for (unsigned long i = 0; i < count; ++i) {
    if (slots[i] != removed) kept.push_back(slots[i]);
  }
  CTesselInterface::Free(slots);
  // An untouched list is not rewritten; the object writes meta.inf when it goes.
  if (kept.size() != count) meta.SetProfileAccess(kept.empty() ? nullptr : kept.data(), kept.size());
  return 1;
}

}  // namespace OZM
