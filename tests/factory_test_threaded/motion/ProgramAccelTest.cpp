// The whole program on the virtual clock: the accelerometer calibration from the main menu
// runs through its positions to "TEST PASSED" and stores the record, which the accelerometer
// test then writes into the chip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "ProgramKeys.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/FactoryTools.h"
#include "pxos/host/I2cDevices.h"

using namespace Plovix::Tessel;
using factorytest::Chord;
using factorytest::Drawn;

TEST(TollgateProgramAccel, CalibratesThenTestsWithTheStoredRecord) {
  factorytest::LayWholeProgram();
  pxos::factory::InstallFactoryTools();
  pxtest::WriteFile("/sys/devices/system/board/platform_family", "SLAT\n");
  // Flat, landscape and portrait (16 counts a g), then portrait, landscape and flat again.
  const int positions[][3] = {{0, 0, -16}, {0, -16, 0}, {16, 0, 0}, {16, 0, 0}, {0, -16, 0}, {0, 0, -16}};
  for (const auto& p : positions)
    Host::QueueAccelerometerSamples(std::vector<tAccelerometerData>(64, tAccelerometerData{p[0], p[1], p[2], 0, 0}));
  Host::FreezeClock(0);
  Chord({kButtonVolumeDown, kButtonRight}, 10);  // the calibration
  for (uint64_t at : {500, 1500, 2500, 4200, 5200}) Chord({kButtonUp}, at);
  Chord({kButtonHome}, 6500);
  Chord({kButtonB, kButtonUp}, 7000);  // the accelerometer test
  Chord({kButtonHome}, 8000);
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 9000);
  EXPECT_EQ(0, factorytest::RunProgram());
  Host::UnfreezeClock();
  EXPECT_TRUE(pxos::device::PoweredOff());
  EXPECT_EQ(2, Drawn("TEST PASSED"));  // before the save and after it
  EXPECT_EQ(0, Drawn("TEST FAILED"));
  EXPECT_EQ("1048576 0 0 0 -1048576 0 0 0 -1048576 65536", pxos::factory::MfgDataValue("aclcal"));
  EXPECT_EQ(1, Drawn("LANDSCAPE VIEW\n"));
  int offsetWrites = 0;
  for (const auto& t : pxos::i2c::Transfers())
    offsetWrites += t.write && t.bus == 1 && t.address == 0x0B && t.reg >= 0x26;
  EXPECT_EQ(4, offsetWrites);
  EXPECT_EQ(0x02, pxos::i2c::Register(1, 0x0B, 0x28));
  EXPECT_EQ(3,
            Drawn("<Vol-Up + Up>................................GPIO, Cartridge Tests"));  // the menu, after each test
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}
