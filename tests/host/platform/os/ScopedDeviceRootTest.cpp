// The one device root of tests, benchmarks and the launcher: laid, in force, removed once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "DeviceRootEnvironment.h"
#include "pxos/DeviceRoot.h"
#include "pxos/host/ScopedDeviceRoot.h"

namespace fs = std::filesystem;

namespace {
// Lays a root from this process's own device root and puts the environment back afterwards.
class ScopedDeviceRootTest : public ::testing::Test {
 protected:
  void TearDown() override {
    setenv("PX_DEVICE_ROOT", pxtest::Root().c_str(), 1);
    unsetenv("PX_KEEP_ROOT");
  }
  std::unique_ptr<pxos::ScopedDeviceRoot> Lay() {
    return std::unique_ptr<pxos::ScopedDeviceRoot>(new pxos::ScopedDeviceRoot(pxtest::Root(), "/tmp/pxs.XXXXXX"));
  }
};
}  // namespace

TEST_F(ScopedDeviceRootTest, IsInForceWhileItLivesAndGoneAfter) {
  auto root = Lay();
  ASSERT_TRUE(root->ok());
  const std::string path = root->path();
  EXPECT_EQ(path, pxos::DeviceRoot());
  EXPECT_STREQ("UTC", std::getenv("TZ"));
  EXPECT_TRUE(fs::exists(path + "/etc/version"));
  root.reset();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(ScopedDeviceRootTest, KeepRootLeavesItInPlace) {
  setenv("PX_KEEP_ROOT", "1", 1);
  auto root = Lay();
  ASSERT_TRUE(root->ok());
  const std::string path = root->path();
  root.reset();
  EXPECT_TRUE(fs::exists(path + "/etc/version"));
  fs::remove_all(path);
}

// A forked child (as a death test is) that ends leaves its parent's root alone.
TEST_F(ScopedDeviceRootTest, ForkedChildDoesNotRemoveTheParentsRoot) {
  auto root = Lay();
  ASSERT_TRUE(root->ok());
  const pid_t child = fork();
  if (child == 0) {
    root.reset();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(fs::exists(root->path() + "/etc/version"));
}

TEST_F(ScopedDeviceRootTest, MissingImageLaysNothing) {
  pxos::ScopedDeviceRoot root("/nonexistent/image", "/tmp/pxs.XXXXXX");
  EXPECT_FALSE(root.ok());
  EXPECT_EQ(pxtest::Root(), pxos::DeviceRoot());
}

// Laying the image: a link to a machine file (the default font) becomes the root's own copy, so
// writing it never reaches the machine's; a link to a device path stays a link.
TEST_F(ScopedDeviceRootTest, ImageLinksToMachineFilesAreCopiedAndDevicePathLinksKept) {
  const std::string font = pxtest::Root() + "/PX/Base/Fonts/PXCurry.ttf";
  EXPECT_FALSE(fs::is_symlink(font));
  EXPECT_TRUE(fs::is_regular_file(font));
  EXPECT_EQ(fs::path("/PX/Base/Tollgate/Tollgate"), fs::read_symlink(pxtest::Root() + "/proc/self/exe"));
}
