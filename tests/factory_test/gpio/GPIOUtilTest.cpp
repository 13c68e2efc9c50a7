// CGPIOUtil over the simulated "/dev/gpio": pin words, the request numbers and records, the
// open state (a closed device is never asked), ConfigIO's order and GetBitValue's errors.
#include <gtest/gtest.h>

#include <errno.h>
#include <linux/ioctl.h>

#include "gpio/GPIOUtil.h"
#include "pxgpio/Gpio.h"
#include "pxgpio/host/GpioSimControl.h"

namespace sim = pxgpio::sim;

namespace {
class TollgateGpio : public ::testing::Test {
 protected:
  // Resetting the simulated device makes each test start with no opens, requests or pin state
  // carried over.
  void SetUp() override { sim::Reset(); }
  CGPIOUtil mGpio;
};
}  // namespace

TEST(TollgateGpioWords, RequestNumbersAreTheDriversAndPinWordsWrap) {
  // The six request numbers equal the driver's ioctl encodings on type 'g'; only the two reads are
  // read-write.
  EXPECT_EQ(static_cast<unsigned long>(_IOW('g', 0, int)), kGpioSetLevel);
  EXPECT_EQ(static_cast<unsigned long>(_IOW('g', 1, int)), kGpioEnableOutput);
  EXPECT_EQ(static_cast<unsigned long>(_IOWR('g', 2, int)), kGpioGetLevel);
  EXPECT_EQ(static_cast<unsigned long>(_IOW('g', 3, int)), kGpioSetFunction);
  EXPECT_EQ(static_cast<unsigned long>(_IOW('g', 7, int)), kGpioSetPullUp);
  EXPECT_EQ(static_cast<unsigned long>(_IOWR('g', 8, int)), kGpioGetPullUp);
  // The cases fit 0x800 + (port mod 4) x 32 + (pin mod 32): port 1 pin 4 gives 0x800 + 36 = 0x824,
  // and port 4 pin 33 wraps to port 0 pin 1, 0x801.
  const struct {
    int port, pin, word;
  } cases[] = {{1, 4, 0x824}, {4, 33, 0x801}, {0, 30, 0x81e}, {3, 31, 0x87f}, {0, 0, 0x800}};
  for (const auto& c : cases) EXPECT_EQ(c.word, CGPIOUtil::PinWord(c.port, c.pin)) << c.port << "/" << c.pin;
}

TEST_F(TollgateGpio, EveryOperationIsOneRequestWithItsRecord) {
  // Each call below issues exactly one request, logged with its pin and value; three-argument
  // forms turn port and pin into a pin word, while a lone number goes as the word itself.
  ASSERT_EQ(0, mGpio.OpenGPIODev());
  EXPECT_EQ(0, mGpio.SetIOBitFunc(1, 4, 0));
  EXPECT_EQ(0, mGpio.EnableOutput(0x824, 1));
  EXPECT_EQ(0, mGpio.SetBitValue(1, 4, 1));
  EXPECT_EQ(0, mGpio.SetPullUp(0x824, 1));
  // Reads 1 because the pin was made an output at level 1 above.
  EXPECT_EQ(1, mGpio.GetBitValue(1, 4));
  EXPECT_EQ(1, mGpio.GetPullUp(1, 4));
  sim::SetInputLevel(36, 0);
  EXPECT_EQ(0, mGpio.GetBitValue(36));  // a two-argument pin word goes unchanged
  const auto log = sim::Requests();
  ASSERT_EQ(7u, log.size());
  const unsigned long expected[] = {kGpioSetFunction, kGpioEnableOutput, kGpioSetLevel, kGpioSetPullUp,
                                    kGpioGetLevel,    kGpioGetPullUp,    kGpioGetLevel};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(expected[i], log[i].request) << i;
  EXPECT_EQ(0x824u, log[0].pin);
  EXPECT_EQ(0u, log[0].value);
  EXPECT_EQ(1u, log[1].value);
  EXPECT_EQ(36u, log[6].pin);
  const sim::Pin pin = sim::GetPin(0x824);
  EXPECT_EQ(0, pin.function);
  EXPECT_EQ(1, pin.outputEnable);
  EXPECT_EQ(1, pin.level);
  EXPECT_EQ(1, pin.pullUp);
}

// A second open while open reuses the descriptor; after close none stays open and the next open is
// a new one.
TEST_F(TollgateGpio, OpensOnceAndAgainAfterClose) {
  EXPECT_EQ(0, mGpio.OpenGPIODev());
  EXPECT_EQ(0, mGpio.OpenGPIODev());
  EXPECT_EQ(1, sim::Opens());
  mGpio.CloseGPIODev();
  EXPECT_EQ(0, sim::OpenDescriptors());
  EXPECT_EQ(0, mGpio.OpenGPIODev());
  EXPECT_EQ(2, sim::Opens());
}

TEST_F(TollgateGpio, AClosedDeviceAnswersBadDescriptorWithoutARequest) {
  // With the open failing the device stays closed: each call returns -EBADF, which no level can
  // equal, without a request, and ConfigIO reports its first step's message.
  sim::FailOpen(ENODEV);
  EXPECT_GT(0, mGpio.OpenGPIODev());
  EXPECT_FALSE(mGpio.IsOpen());
  EXPECT_EQ(-EBADF, mGpio.SetBitValue(38, 1));
  EXPECT_EQ(-EBADF, mGpio.GetBitValue(36));  // negative: never a level
  Glib::ustring error;
  EXPECT_EQ(1, mGpio.ConfigIO(38, 1, error));
  EXPECT_EQ("Unable to set function", error);
  EXPECT_TRUE(sim::Requests().empty());
}

TEST_F(TollgateGpio, ConfigIOStopsAtTheFirstFailingRequest) {
  ASSERT_EQ(0, mGpio.OpenGPIODev());
  Glib::ustring error;
  // A set failure hits only the next request of its kind: the first ConfigIO stops after one
  // request, the second after two, and the third succeeds with two.
  sim::FailRequest(kGpioSetFunction, EIO);
  EXPECT_EQ(1, mGpio.ConfigIO(38, 1, error));
  EXPECT_EQ("Unable to set function", error);
  ASSERT_EQ(1u, sim::Requests().size());  // no output enable after a failed function
  EXPECT_EQ(-1, sim::Requests()[0].result);

  sim::FailRequest(kGpioEnableOutput, EIO);
  EXPECT_EQ(1, mGpio.ConfigIO(0, 30, 1, error));
  EXPECT_EQ("Error! can't enable I/O", error);
  EXPECT_EQ(0, mGpio.ConfigIO(0, 30, 1, error));
  const auto log = sim::Requests();
  ASSERT_EQ(5u, log.size());
  // log[1] is the second ConfigIO's function request, on pin word 0x81e for port 0 pin 30.
  EXPECT_EQ(0x81eu, log[1].pin);
  EXPECT_EQ(kGpioEnableOutput, log[2].request);
  EXPECT_EQ(-1, log[2].result);
  EXPECT_EQ(0, log[4].result);
}

TEST_F(TollgateGpio, AFailingReadReturnsTheNegativeResult) {
  ASSERT_EQ(0, mGpio.OpenGPIODev());
  sim::SetInputLevel(36, 1);
  // The level read fails once and returns -1, and the next sees level 1; with the extra argument
  // -1 both pull-up reads fail.
  sim::FailRequest(kGpioGetLevel, EIO);
  EXPECT_EQ(-1, mGpio.GetBitValue(36));
  EXPECT_EQ(1, mGpio.GetBitValue(36));
  sim::FailRequest(kGpioGetPullUp, EIO, -1);
  EXPECT_EQ(-1, mGpio.GetPullUp(36));
  EXPECT_EQ(-1, mGpio.GetPullUp(36));
  const auto log = sim::Requests();
  ASSERT_EQ(4u, log.size());
  EXPECT_EQ(EIO, log[0].error);
  EXPECT_EQ(1u, log[1].value);
}

TEST_F(TollgateGpio, TheSeamRefusesOtherPathsUnknownRequestsAndStaleDescriptors) {
  // The seam opens only /dev/gpio, answers the unlisted number 0x40046704 with ENOTTY, and after
  // close refuses the descriptor with EBADF, a second close included.
  EXPECT_EQ(-1, pxgpio::Open("/dev/gpio0", 2));
  EXPECT_EQ(ENOENT, errno);
  const int fd = pxgpio::Open("/dev/gpio", 2);
  ASSERT_GE(fd, 0);
  uint32_t record[2] = {36, 0};
  EXPECT_EQ(-1, pxgpio::Ioctl(fd, 0x40046704, record));
  EXPECT_EQ(ENOTTY, errno);
  EXPECT_EQ(0, pxgpio::Close(fd));
  EXPECT_EQ(-1, pxgpio::Ioctl(fd, kGpioGetLevel, record));
  EXPECT_EQ(EBADF, errno);
  EXPECT_EQ(-1, pxgpio::Close(fd));
}

// The netlist: a wired pair follows its driver, a floating line reads its pull-up, a short joins
// two pairs, and an unwired pin still reads its own level.
TEST_F(TollgateGpio, WiredPinsFollowTheirDriverAndFloatHighWithAPullUp) {
  ASSERT_EQ(0, mGpio.OpenGPIODev());
  sim::Connect(0x813, 0x824);
  sim::Connect(0x814, 0x823);
  for (int w : {0x813, 0x824, 0x814, 0x823}) mGpio.SetPullUp(w, 1);
  // With no output driving the pair the line floats, and its pull-up makes it read 1.
  EXPECT_EQ(1, mGpio.GetBitValue(0x824));  // floating
  mGpio.EnableOutput(0x813, 1);
  mGpio.SetBitValue(0x813, 0);
  // 0x813 now drives its pair low, while 0x823's pair still has no driver and reads 1.
  EXPECT_EQ(0, mGpio.GetBitValue(0x824));
  EXPECT_EQ(1, mGpio.GetBitValue(0x823));
  sim::Connect(0x824, 0x814);  // a short between the pairs
  // The short joins both pairs into one line, so 0x823 follows the driver: 0 now, 1 after the next
  // write.
  EXPECT_EQ(0, mGpio.GetBitValue(0x823));
  mGpio.SetBitValue(0x813, 1);
  EXPECT_EQ(1, mGpio.GetBitValue(0x823));
  mGpio.EnableOutput(0x813, 0);
  mGpio.SetPullUp(0x813, 0);
  mGpio.SetPullUp(0x824, 0);
  mGpio.SetPullUp(0x814, 0);
  mGpio.SetPullUp(0x823, 0);
  sim::SetInputLevel(0x824, 0);
  EXPECT_EQ(0, mGpio.GetBitValue(0x824));  // no driver, no pull-up: its own level
  sim::SetInputLevel(0x830, 1);
  mGpio.SetPullUp(0x830, 1);
  EXPECT_EQ(1, mGpio.GetBitValue(0x830));
  sim::SetInputLevel(0x830, 0);
  EXPECT_EQ(0, mGpio.GetBitValue(0x830));  // unwired: the pull-up changes nothing
}
