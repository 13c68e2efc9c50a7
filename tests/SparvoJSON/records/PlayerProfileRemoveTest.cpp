// OZM::CPlayerProfile::RemoveProfile: what goes, what stays byte for byte, access lists.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>
#include <map>
#include <string>

#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/PlayerProfile.h>
#include "usagelog/LogFileTestSupport.h"

using namespace logtest;
using OZM::CPlayerProfile;

namespace {

// Every regular file under the device root's /PX, by logical path, with its CRC-32.
void HashTree(const std::string& logical, std::map<std::string, uLong>& out) {
  // The logical "/PX/..." path is mapped to its host folder; a folder that does not exist returns
  // at once and adds nothing to the map.
  DIR* dir = opendir(pxtest::Host(logical).c_str());
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Skipping the self and parent entries keeps the recursion inside the tree instead of looping
    // on "." or climbing through "..".
    if (name == "." || name == "..") continue;
    const std::string path = logical + "/" + name;
    struct stat st;
    // lstat does not follow a symbolic link, so a link is hashed as an entry of its own; an entry
    // that cannot be stat'ed is skipped.
    if (lstat(pxtest::Host(path).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // The recursion passes the logical path, not the host path, so every map key has the same
      // "/PX/..." form that the expectations use.
      HashTree(path, out);
    } else {
      const std::string bytes = pxtest::ReadFile(path);
      // Each file is keyed by logical path with the CRC-32 of its whole content, so an empty file
      // still gets an entry and any change in content changes the value.
      out[path] = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    }
  }
  closedir(dir);
}

// The header shared by packages A, B, C and E; package D is written without Type and Version and
// so lacks it.
const char kPkg[] = "Type=Application\nPackageID=P\nVersion=1\n";

}  // namespace

TEST(PlayerProfileRemove, EmptiesTheSlotAndLeavesEverythingElseAlone) {
  // Slot 2, to be emptied.
  pxtest::WriteFile("/PX/Bulk/Data/Local/2/profile.dsc", "ID=0x00000007\nName=Ann\nGrade=0x00000002\n");
  pxtest::WriteFile("/PX/Bulk/Data/Local/2/profile_private.dsc", "Theme=Ocean\nBadges=0x00000004\n");
  pxtest::WriteFile("/PX/Bulk/Data/Local/2/PKG1/save.dat", "save");
  for (const char* name : {"petapp.tmss", "slot00.tmss", "slot01.tmss", "slot02.tmss", "Milestones.json"}) {
    pxtest::WriteFile(std::string("/PX/Bulk/Data/Local/2/") + name, "x");
  }
  pxtest::WriteFile("/PX/Bulk/Data/Local/2/keep.txt", "kept");
  pxtest::WriteFile("/PX/Bulk/Data/Uploads/2/PKG1/up.dat", "up");
  pxtest::WriteFile("/PX/Bulk/Data/Uploads/2/trailerlog.csv", "a,b\n");
  pxtest::WriteFile("/PX/Bulk/Data/Uploads/2/other.txt", "other");
  // Other slots and packages.
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/profile.dsc", "Name=Bo\n");
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/Milestones.json", "{}\n");
  // A lists slot 2 with slot 0 and loses only "2"; B also lists slot 2 but carries DeviceAccess=1,
  // and it is not among the changed files, so it must stay byte for byte.
  pxtest::WriteFile("/PX/Bulk/Downloads/A/meta.inf", std::string(kPkg) + "ProfileAccess=\"0\",\"2\"\n");
  pxtest::WriteFile("/PX/Bulk/Downloads/B/meta.inf", std::string(kPkg) + "DeviceAccess=1\nProfileAccess=\"2\"\n");
  // Written by hand: a rewrite would show in the blanks.
  pxtest::WriteFile("/PX/Bulk/Downloads/C/meta.inf", std::string(kPkg) + "Name = x\nProfileAccess= \"1\"\n");
  // D lists slot 2 as well, but its file is expected to stay unchanged.
  pxtest::WriteFile("/PX/Bulk/Downloads/D/meta.inf", "PackageID=P\nProfileAccess=\"2\"\n");  // not valid
  // E sits under ProgramFiles, not Downloads, and its only entry, slot 2, is expected to leave an
  // empty ProfileAccess value.
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/E/meta.inf", std::string(kPkg) + "ProfileAccess=\"2\"\n");

  // A login record is appended to slot 2's log and to slot 1's log, so the run can show that only
  // slot 2's log is reset and slot 1's is kept.
  CLogFile* log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_2);
  LogData::Sparvo::CUserLogIn login;
  log->Append(login);
  log->SetCurrentProfile(kPlayerID_1);
  log->Append(login);

  // Hashing the whole tree before and after the removal shows that every file not listed as gone
  // or changed is untouched and that no new file appears.
  std::map<std::string, uLong> before;
  HashTree("/PX", before);
  CPlayerProfile profile(kPlayerID_2);
  EXPECT_TRUE(profile.RemoveProfile());
  std::map<std::string, uLong> after;
  HashTree("/PX", after);

  // Expected contents after removal; slot 2's profile.dsc keeps its ID, loses its name and gets a
  // new Grade. An empty string marks the log, whose content is checked at the end but which is
  // still left out of the hash comparison.
  const std::map<std::string, std::string> changed = {
      {"/PX/Bulk/Data/Local/2/profile.dsc", "ID=0x00000007\nName=\nGrade=0x000000FF\n"},
      {"/PX/Bulk/Data/Uploads/2/profile.log", ""},
      {"/PX/Bulk/Downloads/A/meta.inf", std::string(kPkg) + "ProfileAccess=\"0\"\n"},
      {"/PX/Bulk/ProgramFiles/E/meta.inf", std::string(kPkg) + "ProfileAccess=\n"},
  };
  // keep.txt and other.txt are not listed, so files the removal does not know about must survive
  // in the emptied slot's folders.
  const char* gone[] = {"/PX/Bulk/Data/Local/2/profile_private.dsc", "/PX/Bulk/Data/Local/2/PKG1/save.dat",
                        "/PX/Bulk/Data/Local/2/petapp.tmss",         "/PX/Bulk/Data/Local/2/slot00.tmss",
                        "/PX/Bulk/Data/Local/2/slot01.tmss",         "/PX/Bulk/Data/Local/2/slot02.tmss",
                        "/PX/Bulk/Data/Local/2/Milestones.json",     "/PX/Bulk/Data/Uploads/2/PKG1/up.dat",
                        "/PX/Bulk/Data/Uploads/2/trailerlog.csv"};
  for (const char* path : gone) {
    EXPECT_FALSE(pxtest::Exists(path)) << path;
    // A deleted file cannot appear in the after map, so it leaves the before map too.
    before.erase(path);
  }
  // The package folders themselves must go, not only the files in them.
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/2/PKG1"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Uploads/2/PKG1"));
  for (const auto& entry : changed) {
    if (!entry.second.empty()) { EXPECT_EQ(entry.second, pxtest::ReadFile(entry.first)) << entry.first; }
    // Changed files are compared by content above, so they are taken out of both maps before the
    // byte-for-byte comparison.
    before.erase(entry.first);
    after.erase(entry.first);
  }
  EXPECT_EQ(before, after);                      // everything else byte for byte, nothing added
  EXPECT_EQ(HeaderHex(2), FileHex(LogPath(2)));  // exactly one fresh header
}

// The static helper edits one package's meta.inf; each case writes the file fresh, so no case
// depends on the previous one's result.
TEST(PlayerProfileRemove, WithdrawingAccessFromOnePackage) {
  struct Case {
    const char* list;
    int slot;
    const char* expected;  // null: the file stays as it was
  } cases[] = {
      {"\"0\",\"2\"", 2, "\"0\""},
      {"\"2\",\"1\",\"2\",\"0\",\"1\"", 2, "\"1\",\"0\",\"1\""},  // longer than three: nothing overflows
      {"\"1\"", 2, nullptr},
      {"", 2, nullptr},
  };
  for (const Case& c : cases) {
    const std::string original = std::string(kPkg) + "ProfileAccess=" + c.list + "\n";
    pxtest::WriteFile("/PX/Bulk/Downloads/A/meta.inf", original);
    tPlayerID slot = static_cast<tPlayerID>(c.slot);
    // The helper returns 1 whether slot 2 was listed, repeated or absent, and for an empty list
    // too; in the second case both copies of "2" go and the order of the rest is kept.
    EXPECT_EQ(1, CPlayerProfile::RemoveProfileAccess("/PX/Bulk/Downloads/A", &slot));
    // A null expectation means the file must match what was written byte for byte, not merely mean
    // the same.
    const std::string expected = c.expected ? std::string(kPkg) + "ProfileAccess=" + c.expected + "\n" : original;
    EXPECT_EQ(expected, pxtest::ReadFile("/PX/Bulk/Downloads/A/meta.inf")) << c.list;
  }
  // A null slot pointer is accepted and still gives 1.
  EXPECT_EQ(1, CPlayerProfile::RemoveProfileAccess("/PX/Bulk/Downloads/A", nullptr));
}

// The shared id, the guest and an unset id are not player slots: RemoveProfile gives false for
// each, and the hashes show that no file under /PX changed, including the shared and guest package
// data written above.
TEST(PlayerProfileRemove, OnlyPlayerSlotsAreEmptied) {
  pxtest::WriteFile("/PX/Bulk/Data/Local/All/PKG1/shared.dat", "everyone's");
  pxtest::WriteFile("/PX/Bulk/Data/Local/3/PKG1/guest.dat", "guest");
  std::map<std::string, uLong> before;
  HashTree("/PX", before);
  for (tPlayerID id : {kPlayerID_ALL, kPlayerID_GUEST, kPlayerID_NOTSET}) {
    EXPECT_FALSE(CPlayerProfile(id).RemoveProfile()) << id;
  }
  std::map<std::string, uLong> after;
  HashTree("/PX", after);
  EXPECT_EQ(before, after);
}
