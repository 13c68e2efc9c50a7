// Shared-object storage tests: fixture support.
#include "storage/StorageTestSupport.h"

#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"

// This vector is static so that Record, a plain callback without a fixture pointer, can append to
// it. The constructor and every Tick clear it.
std::vector<StorageResult> StorageFixture::sResults;

namespace {
// Record is the data-access result callback. It appends id, size and code in the order the results
// arrive.
void Record(SI_PlayerObject*, unsigned long id, unsigned long size, int code) {
  StorageFixture::sResults.push_back({id, size, code});
}
}  // namespace

// The title, the callback table and the limits must all be set before Start. Slot 1 holds the
// quota of 100000 that GetMaxPersistentStorage reports.
StorageFixture::StorageFixture(int playerSlot, const std::string& package) : mCallbacks{Record} {
  SelectTitle(playerSlot, package);
  mRoot = RootOf(playerSlot, package);
  mPlayer.mCallbackTables[kSICallbacksDataAccess] = &mCallbacks;
  mPlayer.mClient.mStorageLimits[0] = 7;
  mPlayer.mClient.mStorageLimits[1] = 100000;
  sResults.clear();
  mPlayer.Start();
}

void StorageFixture::SelectTitle(int playerSlot, const std::string& package) {
  char settings[64];
  // The slot is written as eight hex digits; slot 1 gives "CurrProfile=0x00000001\n".
  snprintf(settings, sizeof settings, "CurrProfile=0x%08X\n", playerSlot);
  pxtest::WriteFile("/PX/Bulk/settings.cfg", settings);
  const std::string title = "/PX/Bulk/ProgramFiles/" + package + "/";
  pxtest::WriteFile(title + "meta.inf", "Type=Application\nPackageID=" + package + "\nVersion=1.0\n");
  CSystemData::Instance()->SetCurrentTitlePath(title);
}

std::string StorageFixture::RootOf(int playerSlot, const std::string& package) {
  // For (1, "PKG-1") this gives "/PX/Bulk/Data/Local/1/PKG-1//sharedobjects". The double slash is
  // kept because tests compare the path as a string with PERSISTENCE_ROOT_DIRECTORY.
  return "/PX/Bulk/Data/Local/" + std::to_string(playerSlot) + "/" + package + "//sharedobjects";
}

int64_t StorageFixture::TotalOnDisk() const {
  const std::string bytes = pxtest::ReadFile(mRoot + "/storage.dat");
  if (bytes.size() != 4) return -1;
  uint32_t v = 0;
  // Walking from byte 3 down to byte 0 puts byte 0 lowest, so the bytes 3C 00 00 00 give 60. The
  // int32 cast turns a set top bit into a negative value.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[i]);
  return static_cast<int32_t>(v);
}

short StorageFixture::Set(const char* ns, const char* name, const std::string& data, unsigned long id) {
  return mPlayer.mTables.data.SetPersistentData(&mPlayer.mMovie, ns, name,
                                                reinterpret_cast<const unsigned char*>(data.data()), data.size(), id);
}

short StorageFixture::Delete(const char* ns, const char* name, unsigned long id) {
  // A deletion is a write with null data and length 0.
  return mPlayer.mTables.data.SetPersistentData(&mPlayer.mMovie, ns, name, nullptr, 0, id);
}

std::vector<StorageResult> StorageFixture::Tick() {
  // Clearing first means the returned vector holds only this tick's callbacks.
  sResults.clear();
  mPlayer.Tick();
  return sResults;
}
