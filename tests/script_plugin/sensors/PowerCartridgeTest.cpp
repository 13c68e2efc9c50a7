// PX.Power and PX.Cartridge without events: states read through the SDK, a removal that finds
// nothing, and an empty cartridge queue.
#include "Plovix/Tessel/Host/CartridgeControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "SensorFixture.h"
#include "sensors/PowerPlugin.h"

using namespace Plovix::Tessel;

TEST_F(SensorTest, StatesComeFromTheSdk) {
  Host::SetPowerState(kPowerCharging);
  Host::SetCartridgeState(kCartridgeRemoved);
  EXPECT_EQ("7", Run("PX.Power", "GetPowerState"));
  EXPECT_EQ("4", Run("PX.Cartridge", "GetCartridgeState"));
}

// Nothing to find: no SDK call, no result, for an unknown object, no argument, or a number.
TEST_F(SensorTest, RemovePowerListenerOfAnUnknownObjectCallsNothing) {
  void* object = host.NewObject();
  EXPECT_EQ("<unset>", Run("PX.Power", "RemovePowerListener", {Arg(object)}));
  EXPECT_EQ("<unset>", Run("PX.Power", "RemovePowerListener"));
  EXPECT_EQ("<unset>", Run("PX.Power", "RemovePowerListener", {host.Int(5)}));
  EXPECT_EQ("<unset>", Run("PX.Power", "AddPowerListener", {host.Int(5)}));
  EXPECT_TRUE(Host::ListenerCalls().empty());
  EXPECT_TRUE(gPowerListeners.empty());
  host.ReleaseObject(object);
}

TEST_F(SensorTest, CartridgeQueueWithoutEntriesIsAnEmptyArray) {
  EXPECT_EQ("[]", Run("PX.Cartridge", "GetCartridgeEventQueue"));
  EXPECT_EQ(0u, host.LiveObjects());
}
