// The simulated input event devices: names by request size, whole events per read, readiness on
// the SDK's clock (a select that finds nothing lets a millisecond pass), scripted failures.
#include <gtest/gtest.h>

#include <errno.h>
#include <linux/input.h>

#include <cstring>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "pxinput/Input.h"
#include "pxinput/host/InputSimControl.h"

namespace sim = pxinput::sim;

TEST(InputSeam, NamesEventsReadinessAndFailures) {
  Plovix::Tessel::Host::FreezeClock(0);
  sim::Reset();
  sim::AddDevice(1, "A rather long USB keyboard device name");
  EXPECT_EQ(-1, pxinput::Open("/dev/input/event0"));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_EQ(-1, pxinput::Open("/dev/input/event1x"));
  const int fd = pxinput::Open("/dev/input/event1");
  ASSERT_GE(fd, 0);
  EXPECT_EQ((std::vector<int>{0, 1}), sim::OpenAttempts());
  char name[8];
  EXPECT_EQ(8, pxinput::GetName(fd, name, sizeof(name)));  // cut to the request, unterminated
  EXPECT_EQ(0, memcmp(name, "A rather", 8));

  sim::QueueEvent(1, EV_KEY, KEY_A, 1, 5);
  sim::QueueEvent(1, EV_SYN, SYN_REPORT, 0, 5);
  struct timeval zero = {0, 0};
  EXPECT_EQ(0, pxinput::WaitReadable(fd, &zero));  // at 0 ms: not yet, 1 ms passes
  EXPECT_EQ(1u, Plovix::Tessel::CKernelMPI().GetElapsedTimeAsMSecs());
  for (int i = 0; i < 3; ++i) pxinput::WaitReadable(fd, &zero);
  EXPECT_EQ(1, pxinput::WaitReadable(fd, &zero));
  struct input_event events[4];
  EXPECT_EQ(static_cast<long>(2 * sizeof(struct input_event)), pxinput::Read(fd, events, sizeof(events)));
  EXPECT_EQ(EV_KEY, events[0].type);
  EXPECT_EQ(KEY_A, events[0].code);
  EXPECT_EQ(1, events[0].value);
  // Raw bytes come alone; a buffer smaller than one event takes no event.
  sim::QueueBytes(1, "abc");
  sim::QueueEvent(1, EV_KEY, KEY_B, 1);
  char raw[64];
  EXPECT_EQ(3, pxinput::Read(fd, raw, sizeof(raw)));
  EXPECT_EQ(-1, pxinput::Read(fd, raw, 4));
  EXPECT_EQ(static_cast<long>(sizeof(struct input_event)), pxinput::Read(fd, raw, sizeof(raw)));

  sim::FailSelect(1, EINTR);
  EXPECT_EQ(-1, pxinput::WaitReadable(fd, &zero));
  EXPECT_EQ(EINTR, errno);
  sim::FailName(1, EIO);
  EXPECT_EQ(-1, pxinput::GetName(fd, name, sizeof(name)));
  EXPECT_EQ(1, sim::OpenDescriptors());
  EXPECT_EQ(0, pxinput::Close(fd));
  EXPECT_EQ(-1, pxinput::Close(fd));
  EXPECT_EQ(-1, pxinput::Read(fd, raw, sizeof(raw)));
  EXPECT_EQ(EBADF, errno);
  Plovix::Tessel::Host::UnfreezeClock();
}
