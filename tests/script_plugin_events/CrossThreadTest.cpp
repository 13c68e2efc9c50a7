// Events keep arriving on the event thread while the player's thread adds and removes
// listeners: no call reaches a listener that is gone, every reference and value comes back.
// Meant for the thread sanitizer build.
#include <atomic>
#include <thread>

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CameraControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "SensorFixture.h"

using namespace Plovix::Tessel;

TEST_F(SensorTest, ListenersComeAndGoWhileEventsArrive) {
  void* objects[2] = {host.NewObject(), host.NewObject()};
  const HostCounts baseline = CountsOf(host);
  std::atomic<bool> done{false};
  std::atomic<unsigned> posted{0};
  std::thread events([&] {
    for (unsigned i = 0; !done; posted = ++i) {
      Host::InjectPower(i % 2 ? kPowerBattery : kPowerExternal);
      Host::InjectMicrophoneLevel(static_cast<unsigned char>(i));
      Host::InjectOrientation(static_cast<int>(i % 4));
      std::this_thread::yield();
    }
  });
  const struct {
    const char* cls;
    const char* add;
    const char* remove;
  } kinds[] = {{"PX.Power", "AddPowerListener", "RemovePowerListener"},
               {"PX.Microphone", "AddMicrophoneListener", "RemoveMicrophoneListener"},
               {"PX.Accelerometer", "AddOrientationListener", "RemoveOrientationListener"}};
  while (posted == 0) std::this_thread::yield();
  // At least 200 rounds, and on until some event met a listener.
  for (int round = 0; round < 200 || (host.MethodCalls().empty() && round < 1000000); ++round) {
    void* object = objects[round % 2];
    for (const auto& k : kinds) host.Release(host.Call(k.cls, k.add, {Arg(object)}));
    for (const auto& k : kinds) {
      if (round % 3 != 0) host.Release(host.Call(k.cls, k.remove, {Arg(objects[(round + 1) % 2])}));
    }
    for (const auto& k : kinds) host.Release(host.Call(k.cls, k.remove, {Arg(object)}));
  }
  done = true;
  events.join();
  Host::WaitEventsIdle();
  EXPECT_FALSE(host.MethodCalls().empty());
  EXPECT_EQ(baseline, CountsOf(host));
  EXPECT_EQ(1, host.Refs(objects[0]));
  EXPECT_EQ(1, host.Refs(objects[1]));
  EXPECT_TRUE(Host::OpenCaptures().empty());
  EXPECT_EQ(0, Host::RegisteredListeners());
  for (void* o : objects) host.ReleaseObject(o);
}
