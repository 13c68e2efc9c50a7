// The "i2c-ctl" fake: register files per (bus, address), reads printed into a redirected file,
// devices attached in a register file's place, malformed lines and injected failures.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"
#include "pxos/host/I2cDevices.h"

using pxos::commands::ExitStatus;
namespace i2c = pxos::i2c;

// Each (bus, address) has its own 256 registers; "wb" stores its bytes in consecutive registers
// from the one named.
TEST(I2cDevices, RegisterFilesKeepWritesPerBusAndAddress) {
  pxos::factory::InstallFactoryTools();
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-1 wb 0x08 0x38 0x20 0x21"));
  // 0x7 lands in register 0xFF and 0x9 wraps to register 0x00.
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-1 wb 0x0B 0xFF 0x7 0x9"));  // wraps to register 0
  EXPECT_EQ(0x20, i2c::Register(1, 0x08, 0x38));
  EXPECT_EQ(0x21, i2c::Register(1, 0x08, 0x39));
  EXPECT_EQ(0, i2c::Register(0, 0x08, 0x38));  // the other bus has its own chip
  EXPECT_EQ(0x09, i2c::Register(1, 0x0B, 0x00));
  i2c::SetRegister(1, 0x08, 0x3A, 0xFE);
  // "rb" prints count bytes as two-digit lowercase hex with spaces and a newline: registers 0x38
  // to 0x3B give 0x20 0x21 0xfe 0x00.
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-1 rb 0x08 0x38 4 > /tmp/i2c"));
  EXPECT_EQ("0x20 0x21 0xfe 0x00\n", pxtest::ReadFile("/tmp/i2c"));
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-1 rb 0x08 0x38 8"));  // printed to nowhere
  // Four entries: the two writes and the two reads, the unredirected one included; SetRegister
  // adds none.
  const std::vector<i2c::Transfer> t = i2c::Transfers();
  ASSERT_EQ(4u, t.size());
  EXPECT_TRUE(t[0].write);
  EXPECT_EQ(0x38, t[0].reg);
  EXPECT_EQ((std::vector<uint8_t>{0x20, 0x21}), t[0].bytes);
  EXPECT_FALSE(t[2].write);
  EXPECT_EQ((std::vector<uint8_t>{0x20, 0x21, 0xfe, 0x00}), t[2].bytes);
  pxos::factory::InstallFactoryTools();  // a fresh install forgets the registers
  EXPECT_EQ(0, i2c::Register(1, 0x08, 0x38));
  EXPECT_TRUE(i2c::Transfers().empty());
}

TEST(I2cDevices, MalformedLinesAndFailuresTouchNothing) {
  i2c::InstallI2cCtl();
  const char* bad[] = {
      "i2c-ctl /dev/i2c-1 wb 0x08 0x38 0x100", "i2c-ctl /dev/i2c-1 wb 0x08 0x38 -1",
      "i2c-ctl /dev/i2c-1 wb 0x80 0x38 1",     "i2c-ctl /dev/i2c-1 wb 0x08 0x138 1",
      "i2c-ctl /dev/spi-1 wb 0x08 0x38 1",     "i2c-ctl /dev/i2c-x wb 0x08 0x38 1",
      "i2c-ctl /dev/i2c-1 rb 0x08 0x38 0",     "i2c-ctl /dev/i2c-1 rb 0x08 0x38 257",
      "i2c-ctl /dev/i2c-1 rb 0x08 0x38 2 >",   "i2c-ctl /dev/i2c-1 xb 0x08 0x38 1",
      "i2c-ctl /dev/i2c-1 wb 0x08 0x38 1z",    "i2c-ctl /dev/i2c-1 wb 0x08",
  };
  // Each line exits 2: a byte above 0xFF or negative, an address of 0x80, a register above 0xFF, a
  // non-i2c device, a non-numeric bus, a count of 0 or 257, a redirect without a file, an unknown
  // operation, trailing junk on a number, missing arguments.
  for (const char* line : bad) EXPECT_EQ(ExitStatus(2), pxos::System(line)) << line;
  // Arms one failure with status 5: it writes no register and logs no transfer, and the same line
  // right after succeeds.
  i2c::FailI2cCtl(1, 5);
  EXPECT_EQ(ExitStatus(5), pxos::System("i2c-ctl /dev/i2c-1 wb 0x08 0x38 0x01"));
  EXPECT_EQ(0, i2c::Register(1, 0x08, 0x38));
  EXPECT_TRUE(i2c::Transfers().empty());
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-1 wb 0x08 0x38 0x01"));
}

// A device of the test's own answers in place of the register file, and can refuse.
TEST(I2cDevices, AttachedDeviceAnswersAtItsAddress) {
  // Accepts writes only at register 0 and keeps their bytes; a read returns them in order, then
  // 0xff past their end.
  struct Echo : i2c::Device {
    bool Write(uint8_t reg, const std::vector<uint8_t>& bytes) override {
      if (reg != 0) return false;
      last = bytes;
      return true;
    }
    bool Read(uint8_t, size_t count, std::vector<uint8_t>& out) override {
      for (size_t i = 0; i < count; ++i) out.push_back(i < last.size() ? last[i] : 0xff);
      return true;
    }
    std::vector<uint8_t> last;
  };
  i2c::InstallI2cCtl();
  i2c::Attach(0, 0x50, std::make_shared<Echo>());
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 wb 0x50 0x0 0xEE 0x02 0x1E 0x00"));
  // A write the device refuses makes the tool exit 1.
  EXPECT_EQ(ExitStatus(1), pxos::System("i2c-ctl /dev/i2c-0 wb 0x50 0x1 0xEE"));
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 rb 0x50 0x0 5 > /tmp/I2C_FrameStart"));
  EXPECT_EQ("0xee 0x02 0x1e 0x00 0xff\n", pxtest::ReadFile("/tmp/I2C_FrameStart"));
  EXPECT_EQ(0, i2c::Register(0, 0x50, 0));  // the register file behind it is untouched
  // Detaching with nullptr brings back the register file, still all zeros.
  i2c::Attach(0, 0x50, nullptr);
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 rb 0x50 0x0 1 > /tmp/I2C_FrameStart"));
  EXPECT_EQ("0x00\n", pxtest::ReadFile("/tmp/I2C_FrameStart"));
}

TEST(I2cDevices, AplayTakesTheBeepOptions) {
  pxos::factory::InstallFactoryTools();
  pxtest::WriteFile("/PX/Base/Tollgate/rsrc/SineSmall.raw", "beep");
  EXPECT_EQ(0, pxos::System("aplay -t raw -f dat -c 1 /PX/Base/Tollgate/rsrc/SineSmall.raw"));
  EXPECT_EQ(0, pxos::System("aplay -t raw -c 1 /PX/Base/Tollgate/rsrc/SineSmall.raw"));
  // A missing sound file, or no file at all, exits 1.
  EXPECT_EQ(ExitStatus(1), pxos::System("aplay -t raw -c 1 /PX/Base/Tollgate/rsrc/Missing.raw"));
  EXPECT_EQ(ExitStatus(1), pxos::System("aplay -t raw"));
}
