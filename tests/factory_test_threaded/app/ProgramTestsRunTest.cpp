// The whole program on the virtual clock through the audio test (a sound, the headphones
// plugged in) and the power menu (a turn of its battery task), then the power-off.
#include <gtest/gtest.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "ProgramKeys.h"
#include "pxgpio/host/GpioSimControl.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;

namespace {
class TollgateProgramTests : public ::testing::Test {
 protected:
  void SetUp() override {
    factorytest::LayWholeProgram();
    pxtest::WriteFile("/PX/Base/Tollgate/rsrc/Noise.raw", "raw");
    pxtest::WriteFile("/sys/devices/platform/px2000-power/voltage", "4012\n");
    pxtest::WriteFile("/sys/devices/system/adc/channel1", "1500\n");
    pxgpio::sim::Reset();
    Host::SetPowerState(kPowerBattery);
    Host::FreezeClock(0);
  }
  void TearDown() override { Host::UnfreezeClock(); }
  void Key(unsigned long held, unsigned long key, uint64_t at) {
    Host::InjectButton(held | key, key, Host::AtMSecs(at));
    Host::InjectButton(held, key, Host::AtMSecs(at + 2));
  }
  bool Drew(const std::string& text) {
    for (const auto& d : Host::FontDraws())
      if (d.text == text) return true;
    return false;
  }
};
}  // namespace

TEST_F(TollgateProgramTests, AudioTestWithHeadphonesThenThePowerMenu) {
  Key(0, kButtonDown, 10);  // the audio test
  Key(0, kButtonUp, 30);    // white noise
  Host::InjectButton(kHeadphoneJackDetect, kHeadphoneJackDetect, Host::AtMSecs(50));
  Key(kHeadphoneJackDetect, kButtonHome, 70);    // back to the menu
  Key(kHeadphoneJackDetect, kButtonRight, 100);  // the power menu
  Key(kHeadphoneJackDetect, kButtonHome, 1600);  // after a turn of the battery task
  Key(kHeadphoneJackDetect, kButtonVolumeUp | kButtonVolumeDown, 1700);
  EXPECT_EQ(0, factorytest::RunProgram());
  ASSERT_EQ(1u, Host::AudioStarts().size());
  EXPECT_EQ("Noise.raw", Host::AudioStarts()[0].path);
  EXPECT_TRUE(Drew("<Headset Disconnected>"));
  EXPECT_TRUE(Drew("<Headset Connected>"));
  EXPECT_TRUE(Drew("Power Circuit Test"));
  EXPECT_TRUE(Drew("Power Source: Battery"));
  EXPECT_TRUE(Drew("Battery Level: 4012 millivolts"));
  EXPECT_TRUE(Drew("Master Battery present and charging  "));
  EXPECT_TRUE(Drew("Slave Battery present               "));
  EXPECT_EQ(0, Host::PowerListeners());
  EXPECT_TRUE(pxos::device::PoweredOff());
}
