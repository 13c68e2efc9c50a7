// Device-root mapping and the OS wrappers.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../../common/WithoutProc.h"
#include "DeviceRootEnvironment.h"
#include "pxos/DeviceRoot.h"
#include "pxos/FileSystem.h"

TEST(DeviceRoot, MapsAbsolutePathsOnly) {
  const std::string root = pxtest::Root();
  ASSERT_FALSE(root.empty());
  struct Case {
    std::string logical, host;
  } cases[] = {
      {"/PX/Bulk/settings.cfg", root + "/PX/Bulk/settings.cfg"},
      {"/", root + "/"},
      {"relative/file", "relative/file"},
      {"", ""},
      {root + "/proc/mtd", root + "/proc/mtd"},   // already under the root
      {root + "x/file", root + root + "x/file"},  // a sibling sharing the prefix is not under it
  };
  for (const auto& c : cases) EXPECT_EQ(c.host, pxos::HostPath(c.logical)) << c.logical;
  EXPECT_EQ("/PX/Base", pxos::LogicalPath(root + "/PX/Base"));
  EXPECT_EQ("/elsewhere", pxos::LogicalPath("/elsewhere"));
}

// ".." stops at the device's "/", as it does on the device: no logical path leaves the root.
TEST(DeviceRoot, DotDotStaysInsideTheRoot) {
  const std::string root = pxtest::Root();
  struct Case {
    std::string logical, host;
  } cases[] = {
      {"/../etc/passwd", root + "/etc/passwd"},
      {"/PX/../../../tmp/x", root + "/tmp/x"},
      {"/PX/Bulk/./../Base/", root + "/PX/Base/"},
      {"/PX/..", root + "/"},
      {"/PX/...", root + "/PX/..."},  // a plain name
      {"/PX/.hidden", root + "/PX/.hidden"},
      {root + "/../../etc/passwd", root + "/etc/passwd"},  // already under the root
  };
  for (const auto& c : cases) EXPECT_EQ(c.host, pxos::HostPath(c.logical)) << c.logical;
  pxtest::WriteFile("/etc/inside.txt", "in");
  FILE* f = pxos::Fopen("/PX/Bulk/../../../../etc/inside.txt", "r");
  ASSERT_NE(nullptr, f);
  char text[3] = {};
  EXPECT_EQ(2u, fread(text, 1, 2, f));
  fclose(f);
  EXPECT_STREQ("in", text);
}

// A relative path that stays inside the working folder is left to it (the build tree's own
// files); one whose ".." climbs above it is taken from the device's "/", or from the working
// folder's device path when that lies inside the root, and stops there as an absolute one does.
TEST(DeviceRoot, RelativePathsThatClimbStayInsideTheRoot) {
  const std::string root = pxtest::Root();
  struct Case {
    std::string logical, host;
  } outside[] = {
      {"relative/file", "relative/file"},
      {"./file", "./file"},
      {"a/../b", "a/../b"},
      {"..", root + "/"},
      {"../x", root + "/x"},
      {"a/../../x", root + "/x"},
      {"../../../../../../../../etc/passwd", root + "/etc/passwd"},
      {"./../PX/Bulk/", root + "/PX/Bulk/"},
  };
  for (const auto& c : outside) EXPECT_EQ(c.host, pxos::HostPath(c.logical)) << c.logical;

  // A write through the wrappers lands inside the root, never in the host's own /tmp.
  const std::string name = "/tmp/climbed-" + std::to_string(getpid());
  std::string climb;
  for (int i = 0; i < 32; ++i) climb += "../";
  FILE* f = pxos::Fopen((climb + name.substr(1)).c_str(), "w");
  ASSERT_NE(nullptr, f);
  fclose(f);
  EXPECT_TRUE(pxtest::Exists(name));
  EXPECT_FALSE(std::filesystem::exists(name));
  std::filesystem::remove(name);  // what an escape would have left

  pxtest::WriteFile("/PX/Bulk/Data/keep", "");
  char saved[4096];
  ASSERT_NE(nullptr, getcwd(saved, sizeof(saved)));
  ASSERT_EQ(0, chdir((root + "/PX/Bulk/Data").c_str()));
  const Case inside[] = {
      {"../Base/x", root + "/PX/Bulk/Base/x"},
      {"../../../../../x", root + "/x"},
      {"keep", "keep"},
  };
  for (const auto& c : inside) EXPECT_EQ(c.host, pxos::HostPath(c.logical)) << c.logical;
  ASSERT_EQ(0, chdir(saved));
}

TEST(DeviceRoot, UnsetOrEmptyIsIdentity) {
  std::string saved = pxtest::Root();
  setenv("PX_DEVICE_ROOT", "", 1);
  EXPECT_EQ("/PX/Bulk/settings.cfg", pxos::HostPath("/PX/Bulk/settings.cfg"));
  unsetenv("PX_DEVICE_ROOT");
  EXPECT_EQ("/proc/mtd", pxos::HostPath("/proc/mtd"));
  setenv("PX_DEVICE_ROOT", (saved + "///").c_str(), 1);  // trailing slashes are ignored
  EXPECT_EQ(saved + "/proc/mtd", pxos::HostPath("/proc/mtd"));
  setenv("PX_DEVICE_ROOT", saved.c_str(), 1);
}

TEST(DeviceRoot, WrappersReachOnlyTheRoot) {
  FILE* f = pxos::Fopen("/tmp/wrapped.txt", "w");
  ASSERT_NE(nullptr, f);
  fputs("hello", f);
  fclose(f);
  EXPECT_EQ("hello", pxtest::ReadFile("/tmp/wrapped.txt"));
  EXPECT_EQ(0, pxos::Rename("/tmp/wrapped.txt", "/tmp/renamed.txt"));
  struct stat st;
  EXPECT_EQ(0, pxos::Stat("/tmp/renamed.txt", &st));
  EXPECT_EQ(5, st.st_size);
  EXPECT_EQ(0, pxos::Mkdir("/tmp/newdir", 0755));
  EXPECT_TRUE(pxtest::Exists("/tmp/newdir"));
  EXPECT_EQ(0, pxos::Rmdir("/tmp/newdir"));
  EXPECT_EQ(0, pxos::Unlink("/tmp/renamed.txt"));
  EXPECT_FALSE(pxtest::Exists("/tmp/renamed.txt"));
  EXPECT_EQ(-1, pxos::Stat(nullptr, &st));
}

TEST(DeviceRoot, LocalSocketPathTooLongIsRefused) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  std::string longPath = "/var/run/" + std::string(120, 'x');
  EXPECT_EQ(-1, pxos::ConnectLocal(fd, longPath.c_str()));
  EXPECT_EQ(ENAMETOOLONG, errno);
  close(fd);
}

namespace deviceroot {

// Only a regular file opens for reading; whatever else stands at the name is refused at once,
// before a read could block (a FIFO without a writer) or never end (a character device).
void ExpectOpenRegularTable() {
  const std::string root = pxtest::Root();
  pxtest::WriteFile("/data/plain.txt", "12345");
  ASSERT_EQ(0, ::mkfifo((root + "/data/fifo").c_str(), 0600));
  ASSERT_EQ(0, ::symlink("/dev/zero", (root + "/data/zero").c_str()));
  ASSERT_EQ(0, ::symlink("plain.txt", (root + "/data/link.txt").c_str()));
  ASSERT_EQ(0, ::mkdir((root + "/data/folder").c_str(), 0700));
  struct Case {
    const char* path;
    int error;  // 0: opens
  } cases[] = {
      {"/data/plain.txt", 0}, {"/data/link.txt", 0},    {"/data/fifo", ENXIO},
      {"/data/zero", ENXIO},  {"/data/folder", EISDIR}, {"/data/missing", ENOENT},
  };
  for (const auto& c : cases) {
    struct stat st = {};
    errno = 0;
    const int fd = pxos::OpenRegular(c.path, &st);
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << c.path;
      EXPECT_EQ(5, st.st_size) << c.path;
      EXPECT_EQ(0, ::fcntl(fd, F_GETFL) & O_NONBLOCK) << c.path;
      ::close(fd);
    } else {
      EXPECT_EQ(-1, fd) << c.path;
      EXPECT_EQ(c.error, errno) << c.path;
    }
    FILE* file = pxos::FopenRegular(c.path);
    EXPECT_EQ(c.error == 0, file != nullptr) << c.path;
    if (file) {
      char text[8] = {};
      EXPECT_EQ(5u, fread(text, 1, sizeof(text), file));
      EXPECT_STREQ("12345", text);
      fclose(file);
    }
  }
}

// A file the system writes is a regular file or nothing: whatever else stands at the name is
// refused at once, never truncated, joined or written, and a FIFO's reader gets no byte.
void ExpectOpenWritableTable() {
  const std::string root = pxtest::Root();
  pxtest::WriteFile("/data/plain.txt", "12345");
  ASSERT_EQ(0, ::mkfifo((root + "/data/fifo").c_str(), 0600));
  ASSERT_EQ(0, ::mkfifo((root + "/data/readfifo").c_str(), 0600));
  const int reader = ::open((root + "/data/readfifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(0, ::symlink("/dev/null", (root + "/data/null").c_str()));
  ASSERT_EQ(0, ::symlink("plain.txt", (root + "/data/link.txt").c_str()));
  ASSERT_EQ(0, ::mkdir((root + "/data/folder").c_str(), 0700));
  struct Case {
    const char* path;
    int flags;
    int error;            // 0: opens
    const char* content;  // what the file holds after "ab" is written, when it opens
  } cases[] = {
      {"/data/plain.txt", O_WRONLY | O_APPEND, 0, "12345ab"},
      {"/data/plain.txt", O_WRONLY | O_CREAT | O_TRUNC, 0, "ab"},
      {"/data/link.txt", O_WRONLY | O_CREAT | O_TRUNC, 0, "ab"},
      {"/data/new.txt", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0, "ab"},
      {"/data/new2.txt", O_RDWR | O_CREAT | O_EXCL, 0, "ab"},
      {"/data/link.txt", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, ELOOP, nullptr},
      {"/data/plain.txt", O_WRONLY | O_CREAT | O_EXCL, EEXIST, nullptr},
      {"/data/fifo", O_WRONLY | O_CREAT | O_TRUNC, ENXIO, nullptr},
      {"/data/readfifo", O_WRONLY | O_CREAT | O_TRUNC, ENXIO, nullptr},
      {"/data/readfifo", O_WRONLY | O_CREAT | O_EXCL, EEXIST, nullptr},
      {"/data/null", O_WRONLY | O_CREAT | O_TRUNC, ENXIO, nullptr},
      {"/data/folder", O_WRONLY | O_CREAT | O_TRUNC, EISDIR, nullptr},
      {"/data/missing", O_WRONLY, ENOENT, nullptr},
      {"/nofolder/file", O_WRONLY | O_CREAT, ENOENT, nullptr},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile("/data/plain.txt", "12345");
    errno = 0;
    const int fd = pxos::OpenWritable(c.path, c.flags);
    if (c.error != 0) {
      EXPECT_EQ(-1, fd) << c.path;
      EXPECT_EQ(c.error, errno) << c.path;
      if (fd >= 0) ::close(fd);
      continue;
    }
    ASSERT_GE(fd, 0) << c.path << " " << strerror(errno);
    EXPECT_EQ(0, ::fcntl(fd, F_GETFL) & O_NONBLOCK) << c.path;
    EXPECT_EQ(2, ::write(fd, "ab", 2)) << c.path;
    ::close(fd);
    EXPECT_EQ(c.content, pxtest::ReadFile(std::string(c.path) == "/data/link.txt" ? "/data/plain.txt" : c.path))
        << c.path;
  }
  char byte;
  EXPECT_EQ(0, ::read(reader, &byte, 1));  // no byte, and no writer holds the FIFO
  ::close(reader);

  // The stdio form: the modes' meanings, and the same refusals.
  pxtest::WriteFile("/data/plain.txt", "12345");
  struct ModeCase {
    const char* mode;
    const char* content;
  } modes[] = {{"ab", "12345xy"}, {"a+", "12345xy"}, {"r+", "xy345"}, {"wb", "xy"}, {"w+", "xy"}};
  for (const auto& m : modes) {
    pxtest::WriteFile("/data/plain.txt", "12345");
    FILE* file = pxos::FopenWritable("/data/plain.txt", m.mode);
    ASSERT_NE(nullptr, file) << m.mode;
    EXPECT_EQ(2u, fwrite("xy", 1, 2, file));
    fclose(file);
    EXPECT_EQ(m.content, pxtest::ReadFile("/data/plain.txt")) << m.mode;
  }
  errno = 0;
  EXPECT_EQ(nullptr, pxos::FopenWritable("/data/fifo", "wb"));
  EXPECT_EQ(ENXIO, errno);
  EXPECT_EQ(nullptr, pxos::FopenWritable("/data/plain.txt", "q"));
  EXPECT_EQ(EINVAL, errno);
}

}  // namespace deviceroot

TEST(DeviceRoot, OpenRegularRefusesWhatIsNotAFile) { deviceroot::ExpectOpenRegularTable(); }
TEST(DeviceRoot, OpenWritableWritesOnlyARegularFile) { deviceroot::ExpectOpenWritableTable(); }

// Where /proc is not mounted (a chroot, a sandbox) an existing file still opens, is the file
// looked at, and keeps its content unless the writer asked to empty it; nothing else at the
// name opens. The checks run in a child, whose failures show in its output.
TEST(DeviceRoot, WithoutProcTheSameFilesOpenAndTheSameAreRefused) {
  const struct {
    const char* name;
    void (*expect)();
  } tables[] = {{"readers", deviceroot::ExpectOpenRegularTable}, {"writers", deviceroot::ExpectOpenWritableTable}};
  for (const auto& table : tables) {
    pxtest::RemoveAll("/data");
    pxtest::MakeDirs("/data");
    const int answer = pxtest::WithoutProc([&] {
      table.expect();
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (answer == pxtest::kNoNamespace) GTEST_SKIP() << "this machine makes no mount namespace without /proc";
    EXPECT_EQ(0, answer) << table.name;
  }
}
