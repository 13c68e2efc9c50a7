// PX.Accelerometer without events: presence, rate and mode through the SDK, the screen's
// rotation with the player told, and a removal with no listener.
#include "FlashKobi/Host/FlashKobiControl.h"
#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "SensorFixture.h"

using namespace Plovix::Tessel;

// With no accelerometer present, the rate and mode setters still take effect, and the getters read
// back 25 and 2.
TEST_F(SensorTest, PresenceRateAndModeWithTheirTraces) {
  Host::SetAccelerometerPresent(false);
  Host::ClearCapturedDebug();
  EXPECT_EQ("false", Run("PX.Accelerometer", "IsAccelerometerPresent"));
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "SetAccelerometerRate", {host.Int(25)}));
  EXPECT_EQ("25", Run("PX.Accelerometer", "GetAccelerometerRate"));
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "SetAccelerometerMode", {host.Int(2)}));
  EXPECT_EQ("2", Run("PX.Accelerometer", "GetAccelerometerMode"));
  // Each PluginLines entry is "level:text". Setters trace at 3 and getters at 5, in call order.
  EXPECT_EQ((std::vector<std::string>{"5:AccelerometerPlugin::IsAccelerometerPresent(): false\n",
                                      "3:AccelerometerPlugin::setAccelerometerRate, rate = 25\n",
                                      "5:AccelerometerPlugin::GetAccelerometerRate(): 25\n",
                                      "3:AccelerometerPlugin::setAccelerometerMode, mode = 2\n",
                                      "5:AccelerometerPlugin::getAccelerometerMode(): 2\n"}),
            PluginLines());
  // Presence follows the host's switch on each call, so it now reads true.
  Host::SetAccelerometerPresent(true);
  EXPECT_EQ("true", Run("PX.Accelerometer", "IsAccelerometerPresent"));
}

// Setters without their argument call nothing and trace nothing.
TEST_F(SensorTest, SettersWithoutArgumentDoNothing) {
  // The capture is cleared so that PluginLines below holds only lines from these calls.
  Host::ClearCapturedDebug();
  for (const char* method : {"SetAccelerometerRate", "SetAccelerometerMode", "AllowOrientationChange", "SetOrientation",
                             "AddOrientationListener", "RemoveOrientationListener"}) {
    EXPECT_EQ("<unset>", Run("PX.Accelerometer", method)) << method;
  }
  // None of the six methods reached the host's rate, mode, rotation, orientation or listener
  // calls, and the player was never notified.
  EXPECT_TRUE(Host::AccelerometerRateCalls().empty());
  EXPECT_TRUE(Host::AccelerometerModeCalls().empty());
  EXPECT_TRUE(Host::AutoRotationCalls().empty());
  EXPECT_TRUE(Host::OrientationCalls().empty());
  EXPECT_TRUE(Host::ListenerCalls().empty());
  EXPECT_EQ(0, FlashKobi::Host::OrientationNotifications());
  EXPECT_TRUE(PluginLines().empty());
}

TEST_F(SensorTest, RotationGoesToTheDisplayThenThePlayerIsTold) {
  // true reaches the display as 1, and then the player is notified once.
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "AllowOrientationChange", {host.Bool(true)}));
  EXPECT_EQ(std::vector<int>{1}, Host::AutoRotationCalls());
  EXPECT_EQ(1, FlashKobi::Host::OrientationNotifications());
  Run("PX.Accelerometer", "AllowOrientationChange", {host.Bool(false)});
  // false follows as 0, and calls are kept in the order they were made.
  EXPECT_EQ((std::vector<int>{1, 0}), Host::AutoRotationCalls());

  // SetOrientation acts on the registered layer, so a 240x320 RGB565 layer is created and
  // registered at the bottom first.
  CDisplayMPI display;
  tDisplayHandle layer = display.CreateHandle(240, 320, kPixelFormatRGB565, nullptr);
  display.Register(layer, 0, 0, kDisplayOnBottom, 0);
  Host::ClearCapturedDebug();
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "SetOrientation", {host.Int(3)}));
  ASSERT_EQ(1u, Host::OrientationCalls().size());
  // The one orientation call targets that layer with the value passed, 3.
  EXPECT_EQ(layer, Host::OrientationCalls()[0].handle);
  EXPECT_EQ(3, Host::OrientationCalls()[0].orientation);
  EXPECT_EQ(3, FlashKobi::Host::OrientationNotifications());
  EXPECT_EQ(std::vector<std::string>{"3:AccelerometerPlugin::setOrientation, orientation = 3\n"}, PluginLines());
  // The layer is unregistered and its handle destroyed, so later tests see no display.
  display.UnRegister(layer, 0);
  display.DestroyHandle(layer, 1);
}

TEST_F(SensorTest, RemoveOrientationListenerWithNoneUnregistersNullAndStopsTheSensor) {
  // With no listener held, the removal still unregisters a null listener and sets mode 0.
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "RemoveOrientationListener", {host.Int(0)}));
  auto calls = Host::ListenerCalls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_FALSE(calls[0].registered);
  EXPECT_EQ(nullptr, calls[0].listener);
  EXPECT_EQ(std::vector<tAccelerometerMode>{0}, Host::AccelerometerModeCalls());
}
