// CUtil::SetVolumeToMax by the sysfs file or the daemon's socket, and the socket helpers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AudioVolumeControl.h"
#include "util/Sockets.h"
#include "util/Util.h"

namespace {
const char kSocket[] = "/var/run/pxd-control";

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dir != nullptr && readdir(dir) != nullptr) ++count;
  if (dir != nullptr) closedir(dir);
  return count;
}

class TollgateVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    pxtest::MakeDirs("/var/run");
    pxtest::RemoveAll("/sys/devices/platform/px1000-audio/volume");
    Plovix::Tessel::Host::SetMasterVolumeForTest(20);
  }
  Plovix::Tessel::CAudioMPI mAudio;
  CUtil mUtil;
};
}  // namespace

TEST_F(TollgateVolume, OldWayWritesTheHardwareFile) {
  pxtest::WriteFile("/sys/devices/platform/px1000-audio/volume", "300\n");
  EXPECT_EQ(0, mUtil.SetVolumeToMax(mAudio));
  EXPECT_EQ("1023", pxtest::ReadFile("/sys/devices/platform/px1000-audio/volume").substr(0, 4));
  EXPECT_EQ(100, Plovix::Tessel::Host::MasterVolume());
}

TEST_F(TollgateVolume, NewWaySendsTheDaemonMessage) {
  const int listener = create_listening_socket(kSocket);
  ASSERT_GE(listener, 0);
  EXPECT_EQ(0, mUtil.SetVolumeToMax(mAudio));
  const int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  unsigned char message[16];
  EXPECT_EQ(8, recv(peer, message, sizeof(message), 0));
  EXPECT_EQ(std::string("\x01\0\0\0\x08\0\0\0", 8), std::string(reinterpret_cast<char*>(message), 8));
  close(peer);
  close(listener);
  EXPECT_FALSE(pxtest::Exists("/sys/devices/platform/px1000-audio/volume"));  // never created
}

TEST_F(TollgateVolume, NoDaemonFailsButKeepsTheMasterVolumeAndNoSocket) {
  const int before = OpenDescriptors();
  EXPECT_EQ(1, mUtil.SetVolumeToMax(mAudio));
  EXPECT_EQ(100, Plovix::Tessel::Host::MasterVolume());
  EXPECT_EQ(before, OpenDescriptors());
}

TEST(TollgateSockets, PathsThatDoNotFitAreRefused) {
  const std::string longPath = "/var/run/" + std::string(110, 's');
  EXPECT_LT(create_report_socket(longPath.c_str()), 0);
  EXPECT_LT(create_listening_socket(longPath.c_str()), 0);
  EXPECT_LT(create_report_socket("/var/run/nobody-listens"), 0);
  // A listening socket replaces an old file at its path.
  pxtest::WriteFile("/tmp/old-socket", "stale");
  const int fd = create_listening_socket("/tmp/old-socket");
  EXPECT_GE(fd, 0);
  close(fd);
}
