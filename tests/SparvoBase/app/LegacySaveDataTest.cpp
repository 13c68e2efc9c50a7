// Legacy save data with links in the save folder: the backup and the save restored from it hold
// the title's own files and folders and, as files, what its links to files name; no link, no
// linked folder walked, and nothing outside is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "DeviceRootEnvironment.h"
#include "internal/LegacySaveData.h"

namespace {

// Every entry below the folder: "name/" for a folder, "name" for a file, "name ->" for a link.
std::set<std::string> SaveListing(const std::string& logical) {
  namespace fs = std::filesystem;
  std::set<std::string> out;
  const fs::path root = pxtest::Host(logical);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).string();
    out.insert(it->is_symlink() ? name + " ->" : it->is_directory() ? name + "/" : name);
  }
  return out;
}

void SaveLink(const std::string& text, const std::string& logical) {
  ASSERT_EQ(0, symlink(text.c_str(), pxtest::Host(logical).c_str())) << logical;
}

}  // namespace

TEST(LegacySaveData, BackupAndRestoreHoldNoLinks) {
  const legacysave::Folders folders{"/PX/Bulk/Data/Local/1/G1/", "/PX/Bulk/Data/Local/1/Backup/G1/"};
  pxtest::WriteFile("/PX/Bulk/Data/Local/2/G1/other.sav", "another player's");
  pxtest::WriteFile(folders.data + "slot.sav", "progress");
  pxtest::WriteFile(folders.data + "levels/1/state", "one");
  // Sixteen levels with two links each to the next, a link to the folder's parent, one to
  // another player's save.
  for (int i = 0; i < 16; ++i) {
    const std::string level = folders.data + "levels/1/n" + std::to_string(i);
    pxtest::MakeDirs(level);
    if (i == 15) continue;
    SaveLink("../n" + std::to_string(i + 1), level + "/a");
    SaveLink("../n" + std::to_string(i + 1), level + "/b");
  }
  SaveLink("..", folders.data + "levels/up");
  SaveLink(pxtest::Host("/PX/Bulk/Data/Local/2/G1"), folders.data + "friend");
  // The title keeps a level as a link to a file of its own elsewhere: its content is saved.
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/G1-levels/level.dat", "level one");
  SaveLink(pxtest::Host("/PX/Bulk/Data/Local/1/G1-levels/level.dat"), folders.data + "level.dat");

  std::set<std::string> own = {"slot.sav", "level.dat", "levels/", "levels/1/", "levels/1/state"};
  for (int i = 0; i < 16; ++i) own.insert("levels/1/n" + std::to_string(i) + "/");

  // The title left cleanly: the sentinel goes, the data is copied to the backup.
  pxtest::WriteFile(folders.data + "sentinel", "");
  legacysave::Backup(folders);
  EXPECT_EQ(own, SaveListing(folders.backup));
  EXPECT_EQ("level one", pxtest::ReadFile(folders.backup + "level.dat"));

  // The next entry finds a stale sentinel: the save comes back from the backup alone.
  pxtest::WriteFile(folders.data + "slot.sav", "half written");
  legacysave::Restore(folders);  // writes the sentinel
  legacysave::Restore(folders);  // finds it
  own.insert("sentinel");
  EXPECT_EQ(own, SaveListing(folders.data));
  EXPECT_EQ("progress", pxtest::ReadFile(folders.data + "slot.sav"));
  EXPECT_EQ("level one", pxtest::ReadFile(folders.data + "level.dat"));
  EXPECT_EQ("level one", pxtest::ReadFile("/PX/Bulk/Data/Local/1/G1-levels/level.dat"));
  EXPECT_EQ("another player's", pxtest::ReadFile("/PX/Bulk/Data/Local/2/G1/other.sav"));
}
