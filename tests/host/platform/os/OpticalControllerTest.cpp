// The emulated optical touch controller behind "i2c-ctl": the power-up frame, answers to the
// command frames with their start and body, nothing pending, frames queued by a test, silence.
#include <gtest/gtest.h>

#include <cstdio>

#include "DeviceRootEnvironment.h"
#include "pxos/CommandRunner.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/FactoryTools.h"
#include "pxos/host/I2cDevices.h"
#include "pxos/host/OpticalController.h"

namespace {
const char kStart[] = "i2c-ctl /dev/i2c-0 rb 0x50 0x0 2 > /tmp/I2C_FrameStart";

// The frame start and, when one is announced, the body as the tool writes them.
std::string Frame() {
  if (pxos::System(kStart) != 0) return "failed";
  std::string text = pxtest::ReadFile("/tmp/I2C_FrameStart");
  unsigned start = 0, length = 0;
  if (sscanf(text.c_str(), "%x %x", &start, &length) != 2 || start != 0xEE || length == 0) return text;
  const std::string body = "i2c-ctl /dev/i2c-0 rb 0x50 0x0 " + std::to_string(length) + " > /tmp/I2C_FrameBody";
  if (pxos::System(body.c_str()) != 0) return "failed";
  return text + pxtest::ReadFile("/tmp/I2C_FrameBody");
}
}  // namespace

TEST(OpticalController, FramesAnswerCommandsInOrder) {
  pxos::factory::InstallFactoryTools();
  auto controller = pxos::i2c::AttachOpticalController(4);
  controller->SetFirmware(4, 2, 0x103, 7);
  EXPECT_EQ("0xee 0x01\n0x07\n", Frame());  // the power-up frame
  EXPECT_EQ("0xff 0x00\n", Frame());        // nothing pending
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 wb 0x50 0x0 0xEE 0x01 0x1E"));
  EXPECT_EQ("0xee 0x09\n0x1e 0x04 0x00 0x02 0x00 0x03 0x01 0x07 0x00\n", Frame());
  controller->SetOpenShortBits(1, {0, 41});
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 wb 0x50 0x0 0xEE 0x02 0x21 0x01"));
  EXPECT_EQ("0xee 0x09\n0x21 0x01 0x14 0x01 0x00 0x00 0x00 0x00 0x02\n", Frame());  // 42 bits: 6 bytes
  controller->SetLED(0, 0, 0xAB, 1, 2);
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 wb 0x50 0x0 0xEE 0x02 0x20 0x00"));
  EXPECT_EQ(0u, Frame().find("0xee 0x33\n0x1c 0x00 0x20 0xab 0x01 0x02 "));  // 16 LEDs
  controller->QueueFrame(0xEE, 0, {});
  EXPECT_EQ("0xee 0x00\n", Frame());
  controller->SetSilent(true);
  EXPECT_EQ(0, pxos::System("i2c-ctl /dev/i2c-0 wb 0x50 0x0 0xEE 0x01 0x01"));
  EXPECT_EQ("0xff 0x00\n", Frame());
  EXPECT_EQ(4u, controller->Commands().size());
  EXPECT_EQ(0, pxos::System("cat /tmp/I2C_FrameStart"));
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}
