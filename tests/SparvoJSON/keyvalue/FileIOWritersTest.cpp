// Key=value files: several objects (or processes) writing one file keep each other's keys.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/ProfileDscFile.h>
#include <SparvoJSON/TesselInterface.h>
#include "../../common/BoundedChild.h"
#include "../../common/TogetherInChildren.h"
#include "DeviceRootEnvironment.h"
#include "WaitUntil.h"

namespace {
const char* kWritersPath = "/PX/Bulk/Data/Local/1/profile_private.dsc";

struct Opened {
  explicit Opened(bool immediate = true) {
    file.Open(kWritersPath);
    file.SetImmediateSynch(immediate);
  }
  CFileIO file;
};
}  // namespace

// Each object writes the file as it is now with its own changes applied; its getters answer what
// it read and set, also after its own writes (an object opened anew reads the other's keys).
TEST(FileIOWriters, TwoObjectsKeepEachOthersKeys) {
  pxtest::WriteFile(kWritersPath, "Theme=\"Space\"\nBadges=0x00000001\n");
  Opened a;
  Opened b;
  EXPECT_TRUE(a.file.SetStr("PetOnUI", "0x00000000"));
  EXPECT_FALSE(b.file.HasKey("PetOnUI"));        // read before a wrote it
  EXPECT_TRUE(b.file.SetStr("Theme", "Ocean"));  // keeps its quotes
  EXPECT_EQ("Theme=\"Ocean\"\nBadges=0x00000001\nPetOnUI=0x00000000\n", pxtest::ReadFile(kWritersPath));
  EXPECT_FALSE(b.file.HasKey("PetOnUI"));
  EXPECT_TRUE(a.file.RmKey("Badges"));
  EXPECT_EQ("Theme=\"Ocean\"\nPetOnUI=0x00000000\n", pxtest::ReadFile(kWritersPath));
  EXPECT_STREQ("Space", a.file.GetStr("Theme"));
  EXPECT_STREQ("0x00000000", a.file.GetStr("PetOnUI"));
  EXPECT_STREQ("Ocean", Opened().file.GetStr("Theme"));

  // Changes kept until Write are applied in their order to the file as it is then.
  Opened late(false);
  Opened now;
  EXPECT_TRUE(late.file.SetStr("X", "1"));
  EXPECT_TRUE(late.file.SetStr("Y", "1"));
  EXPECT_TRUE(late.file.SetStr("X", "2"));
  EXPECT_TRUE(late.file.RmKey("Y"));
  EXPECT_TRUE(late.file.RmKey("Theme"));
  EXPECT_TRUE(now.file.SetStr("Y", "mine"));
  EXPECT_TRUE(now.file.SetStr("Z", "mine"));
  EXPECT_TRUE(late.file.Write());
  EXPECT_EQ("PetOnUI=0x00000000\nZ=mine\nX=2\n", pxtest::ReadFile(kWritersPath));

  // Clear drops whatever the file holds then; only what was set after it stays.
  Opened fresh(false);
  EXPECT_TRUE(now.file.SetStr("W", "mine"));
  fresh.file.Clear();
  EXPECT_TRUE(fresh.file.SetStr("ID", "0x00000005"));
  EXPECT_TRUE(fresh.file.Write());
  EXPECT_EQ("ID=0x00000005\n", pxtest::ReadFile(kWritersPath));

  // A file removed by another writer is made anew with this object's changes only.
  pxtest::RemoveAll(kWritersPath);
  EXPECT_TRUE(a.file.SetStr("Last", "1"));
  EXPECT_EQ("Last=1\n", pxtest::ReadFile(kWritersPath));
}

// The profile classes, two objects on one slot's file.
TEST(FileIOWriters, TwoProfileObjectsOnOneFile) {
  pxtest::WriteFile(kWritersPath, "Name=\"Ann\"\nID=0x00000004\n");
  std::string path = kWritersPath;
  CProfileDscFile first(&path[0]);
  CProfileDscFile second(&path[0]);
  first.SetImmediateSynch(true);
  second.SetImmediateSynch(true);
  EXPECT_TRUE(first.SetGrade(2));
  EXPECT_TRUE(second.SetAge(7));
  EXPECT_FALSE(first.ResetNumLogins());
  EXPECT_TRUE(first.SetPoints(3));
  CProfileDscFile reread(&path[0]);
  EXPECT_STREQ("Ann", reread.GetName());
  EXPECT_EQ(2u, reread.GetGrade());
  EXPECT_EQ(7u, reread.GetAge());
  EXPECT_EQ(3u, reread.GetPoints());
  EXPECT_EQ(0xFFFFFFFFu, first.GetAge());  // set by the other object

  // NewProfile leaves exactly its three keys, whatever another object wrote before.
  EXPECT_TRUE(second.NewProfile("Bea", 9, 0));
  EXPECT_EQ("ID=0x00000009\nName=Bea\nPoints=0x00000000\n", pxtest::ReadFile(kWritersPath));
}

// A Write that takes in another writer's keys leaves this object's table as it was: the texts
// its getters handed out stay valid and its answers do not change.
TEST(FileIOWriters, AWriteLeavesTheObjectsOwnTable) {
  pxtest::WriteFile(kWritersPath, "A=1\nB=2\nC=3\n");
  Opened mine;
  Opened other;
  char const* a = mine.file.GetStr("A");
  char const* c = mine.file.GetStr("C");
  EXPECT_TRUE(other.file.RmKey("B"));
  EXPECT_TRUE(other.file.SetStr("D", "4"));
  EXPECT_TRUE(other.file.SetStr("A", "9"));
  EXPECT_TRUE(mine.file.SetStr("E", "5"));
  EXPECT_EQ("A=9\nC=3\nD=4\nE=5\n", pxtest::ReadFile(kWritersPath));
  EXPECT_EQ(a, mine.file.GetStr("A"));
  EXPECT_STREQ("1", a);
  EXPECT_EQ(c, mine.file.GetStr("C"));
  EXPECT_STREQ("2", mine.file.GetStr("B"));
  EXPECT_FALSE(mine.file.HasKey("D"));
  char** keys = nullptr;
  ASSERT_EQ(4u, mine.file.Keys(keys));
  EXPECT_STREQ("E", keys[3]);
  CTesselInterface::Free(keys);
}

// A file replaced, after it was read, by one that cannot be read is left as it is.
TEST(FileIOWriters, FileThatBecameUnreadableIsLeftAlone) {
  pxtest::WriteFile(kWritersPath, "A=1\n");
  Opened f(false);
  EXPECT_TRUE(f.file.SetStr("B", "2"));
  pxtest::RemoveAll(kWritersPath);
  ASSERT_EQ(0, mkfifo(pxtest::Host(kWritersPath).c_str(), 0600));
  EXPECT_FALSE(f.file.Write());
  struct stat st;
  ASSERT_EQ(0, lstat(pxtest::Host(kWritersPath).c_str(), &st));
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // Once a file is back, the changes still unsaved are written.
  pxtest::RemoveAll(kWritersPath);
  pxtest::WriteFile(kWritersPath, "C=3\n");
  EXPECT_TRUE(f.file.Write());
  EXPECT_EQ("C=3\nB=2\n", pxtest::ReadFile(kWritersPath));
}

// Changes kept until Write meet keys the file holds twice, a key another writer put in front,
// and removals and sets of one key in turn: each acts on the first entry left, in order.
TEST(FileIOWriters, ChangesMeetDuplicateKeysInTheirOrder) {
  pxtest::WriteFile(kWritersPath, "A=1\nA=2\nB=x\nC=c\n");
  Opened late(false);
  EXPECT_TRUE(late.file.RmKey("A"));
  EXPECT_TRUE(late.file.SetStr("A", "3"));  // the second A
  EXPECT_TRUE(late.file.RmKey("B"));
  EXPECT_TRUE(late.file.SetStr("B", "y"));  // a new entry at the end
  EXPECT_TRUE(late.file.SetStr("N", "1"));
  EXPECT_TRUE(late.file.RmKey("C"));
  pxtest::WriteFile(kWritersPath, "Z=0\nA=1\nA=2\nB=x\nC=c\n");
  EXPECT_TRUE(late.file.Write());
  EXPECT_EQ("Z=0\nA=3\nB=y\nN=1\n", pxtest::ReadFile(kWritersPath));
}

namespace {
// Sets `count` keys named after `tag`, each written at once; 0 when every set was written.
int WriteKeys(char tag, int count) {
  CFileIO file;
  file.Open(kWritersPath);
  file.SetImmediateSynch(true);
  for (int i = 0; i < count; ++i) {
    const std::string key = std::string(1, tag) + std::to_string(i);
    if (!file.SetStr(key.c_str(), "1")) return 1;
  }
  return 0;
}

// Reads the file `reads` times; 0 when every read found it whole (each line ended) and never
// holding fewer keys than the read before.
int ReadWhole(int reads) {
  size_t before = 0;
  for (int i = 0; i < reads; ++i) {
    const std::string text = pxtest::ReadFile(kWritersPath);
    if (!text.empty() && text.back() != '\n') return 1;
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    if (lines < before) return 2;
    before = lines;
  }
  return 0;
}
}  // namespace

// Two processes writing distinct keys to one file as fast as they can lose none of them, and a
// third reading it meanwhile never finds it partial.
TEST(FileIOWriters, TwoProcessesRacingLoseNoKey) {
  const int kKeys = 400;
  pxtest::RemoveAll(kWritersPath);
  const int answer = pxtest::InBoundedChild([&] {
    return pxtest::TogetherInChildren(
        3, [&](int c) { return c < 2 ? WriteKeys(c == 0 ? 'a' : 'b', kKeys) : ReadWhole(4 * kKeys); });
  });
  ASSERT_EQ(0, answer);
  CFileIO file;
  ASSERT_TRUE(file.Open(kWritersPath));
  int missing = 0;
  for (char tag : {'a', 'b'}) {
    for (int i = 0; i < kKeys; ++i) missing += file.HasKey((std::string(1, tag) + std::to_string(i)).c_str()) ? 0 : 1;
  }
  EXPECT_EQ(0, missing);
  char** keys = nullptr;
  EXPECT_EQ(2u * kKeys, file.Keys(keys));
  CTesselInterface::Free(keys);
}

namespace {
// Another descriptor of the folder cannot take its lock now.
bool FolderLockTaken(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return taken;
}

// Every name in the folder but "." and "..".
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

// A writer killed inside a write, holding the library's folder lock, does not hold up a later
// write: the lock goes with the process, and nothing of it stays in the folder. The writer
// writes key after key and is stopped until it is caught holding the lock, then killed there.
TEST(FileIOWriters, ALockHeldByADeadProcessIsGone) {
  pxtest::WriteFile(kWritersPath, "A=1\n");
  const std::string folder = pxtest::Host("/PX/Bulk/Data/Local/1");
  std::fflush(nullptr);
  const pid_t writer = fork();
  if (writer == 0) {
    Opened f;
    for (unsigned i = 0;; ++i) f.file.SetStr(("W" + std::to_string(i)).c_str(), "1");
  }
  ASSERT_GT(writer, 0);
  bool caught = false;
  const bool stopped = pxtest::WaitUntil([&] {
    int status = 0;
    if (kill(writer, SIGSTOP) != 0 || waitpid(writer, &status, WUNTRACED) != writer || !WIFSTOPPED(status)) return true;
    caught = FolderLockTaken(folder);
    kill(writer, caught ? SIGKILL : SIGCONT);
    return caught;
  });
  if (!caught) kill(writer, SIGKILL);
  int status = 0;
  while (waitpid(writer, &status, 0) < 0 && errno == EINTR) {}
  ASSERT_TRUE(stopped && caught) << "the writer was never found holding the folder's lock";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_FALSE(FolderLockTaken(folder));
  // Nothing but the file, and the shadow of the write the writer died in when it had one (the
  // next write of the file removes it).
  for (const std::string& name : Names(folder)) {
    EXPECT_TRUE(name == "profile_private.dsc" || name.rfind("profile_private.dsc.sdk-atomic.", 0) == 0) << name;
  }

  const int wrote = pxtest::InBoundedChild([] {
    Opened f;
    return f.file.SetStr("B", "2") ? 0 : 1;
  });
  EXPECT_EQ(0, wrote);
  const std::string text = pxtest::ReadFile(kWritersPath);
  EXPECT_EQ(0u, text.find("A=1\n")) << text;  // with the keys the writer wrote before
  EXPECT_EQ(text.size() - 4, text.rfind("B=2\n")) << text;
  EXPECT_EQ(std::vector<std::string>({"profile_private.dsc"}), Names(folder));
}
