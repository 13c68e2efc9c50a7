// CUtil::SetVolumeToMax by the sysfs file or the daemon's socket, and the socket helpers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <string>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AudioVolumeControl.h"
#include "pxos/FileSystem.h"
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

// Shortens the report socket's connect wait for one test and sets it back.
class ShortConnectWait {
 public:
  explicit ShortConnectWait(int msecs) { set_report_connect_msecs(msecs); }
  ~ShortConnectWait() { set_report_connect_msecs(kReportConnectMsecs); }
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

// A daemon whose queue is full and who does not accept: the connect gives up at the deadline.
TEST_F(TollgateVolume, FullQueueFailsAtTheDeadline) {
  ShortConnectWait wait(100);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(0, pxos::BindLocal(listener, kSocket));
  ASSERT_EQ(0, listen(listener, 0));
  const int filler = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(0, pxos::ConnectLocal(filler, kSocket));
  const int before = OpenDescriptors();
  EXPECT_LT(create_report_socket(kSocket), 0);
  EXPECT_EQ(1, mUtil.SetVolumeToMax(mAudio));
  EXPECT_EQ(100, Plovix::Tessel::Host::MasterVolume());
  EXPECT_EQ(before, OpenDescriptors());

  // Room again: the descriptor is a plain socket, without the wait left on its sends.
  const int taken = accept(listener, nullptr, nullptr);
  ASSERT_GE(taken, 0);
  const int fd = create_report_socket(kSocket);
  ASSERT_GE(fd, 0);
  timeval limit{1, 1};
  socklen_t size = sizeof(limit);
  ASSERT_EQ(0, getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, &size));
  EXPECT_EQ(0, limit.tv_sec);
  EXPECT_EQ(0, limit.tv_usec);
  for (int open : {fd, taken, filler, listener}) close(open);
  pxos::Unlink(kSocket);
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
