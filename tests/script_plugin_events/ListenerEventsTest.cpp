// Events posted through the SDK stand-in reach the script methods of the objects that asked
// for them, from the event thread; replaced and removed listeners hear nothing more; the
// cartridge and accelerometer queues as script arrays.
#include <functional>

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CameraControl.h"
#include "Plovix/Tessel/Host/CartridgeControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "SensorFixture.h"
#include "sensors/PowerPlugin.h"

using namespace Plovix::Tessel;

namespace {
// A power-service event that is not a state change.
class OtherPowerEvent : public IEventMessage {
 public:
  OtherPowerEvent() : IEventMessage(0x10003802) {}
  // Clone returns a new heap copy of the same type, so whoever clones the event gets an
  // OtherPowerEvent and owns that copy.
  IEventMessage* Clone() const override { return new OtherPowerEvent(*this); }
};

// Adds to the sensor fixture one helper that turns the host's record of script method calls into
// text, so a test can compare the calls made after a point with a plain list of strings.
class ListenerEvents : public SensorTest {
 protected:
  // The script methods called since the given count, as "name(args)".
  std::vector<std::string> CallsSince(size_t from, void* object) {
    std::vector<std::string> out;
    // A local copy of the record is taken, and only entries from index `from` on are formatted: a
    // test notes MethodCalls().size() first and then sees just what its own event caused.
    auto calls = host.MethodCalls();
    for (size_t i = from; i < calls.size(); ++i) {
      std::string text = calls[i].name + "(";
      // Arguments are joined by commas with no spaces: a call OnPower with the single argument 3
      // becomes "OnPower(3)", and one with no arguments becomes "name()".
      for (size_t k = 0; k < calls[i].args.size(); ++k) text += (k ? "," : "") + calls[i].args[k];
      // A call on any other object keeps its text but gains a suffix, so an expectation of bare
      // names also fails when the listener called the wrong object.
      out.push_back(text + ")" + (calls[i].object == object ? "" : " on another object"));
    }
    return out;
  }
};
}  // namespace

TEST_F(ListenerEvents, EachEventCallsItsMethodWithOneNumberAndLeavesNothingBehind) {
  // Each case pairs a listener's add and remove methods with a poster; `heard` is the exact list
  // expected after one post while the listener is on, and an empty list means the event must reach
  // no script method.
  struct Case {
    const char* cls;
    const char* add;
    const char* remove;
    std::function<void()> post;
    std::vector<std::string> heard;
  } cases[] = {
      {"PX.Power",
       "AddPowerListener",
       "RemovePowerListener",
       [] { Host::InjectPower(kPowerLowBattery); },
       {"OnPower(3)"}},
      {"PX.Power", "AddPowerListener", "RemovePowerListener", [] { Host::Inject(OtherPowerEvent()); }, {}},
      {"PX.Microphone",
       "AddMicrophoneListener",
       "RemoveMicrophoneListener",
       [] { Host::InjectMicrophoneLevel(200); },
       {"OnMicrophoneEvent(200)"}},
      {"PX.Accelerometer",
       "AddOrientationListener",
       "RemoveOrientationListener",
       [] { Host::InjectOrientation(2); },
       {"OnOrientation(2)"}},
      {"PX.Accelerometer",
       "AddOrientationListener",
       "RemoveOrientationListener",
       [] { Host::InjectAccelerometerSample(1, 2, 3); },
       {}},
  };
  // One object serves every case; each case removes its listener before the next one adds, so
  // calls of one case cannot show up in another's.
  void* object = host.NewObject();
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.heard.size()) + " call(s)");
    Run(c.cls, c.add, {Arg(object)});
    // The baseline is taken after the add, so the comparison below counts only what the delivery
    // made and did not release.
    const HostCounts baseline = CountsOf(host);
    const size_t from = host.MethodCalls().size();
    c.post();
    // The wait comes before reading the record because delivery happens on the event thread.
    Host::WaitEventsIdle();
    EXPECT_EQ(c.heard, CallsSince(from, object));
    EXPECT_EQ(baseline, CountsOf(host));  // the argument value was released
    Run(c.cls, c.remove, {Arg(object)});
    // The same event is posted again after the remove; the next check reads from the same `from`,
    // so any extra call would lengthen the list.
    c.post();
    Host::WaitEventsIdle();
    EXPECT_EQ(c.heard, CallsSince(from, object));  // nothing once removed
    // One reference is left, the host's own: the remove gave back the one the add took.
    EXPECT_EQ(1, host.Refs(object));
  }
  EXPECT_TRUE(Host::OpenCaptures().empty());
  host.ReleaseObject(object);
}

TEST_F(ListenerEvents, SecondAddPowerListenerTakesTheFirstOffBeforeDroppingIt) {
  void* object = host.NewObject();
  Run("PX.Power", "AddPowerListener", {Arg(object)});
  const IEventListener* first = gPowerListeners.begin()->second.get();
  Run("PX.Power", "AddPowerListener", {Arg(object)});
  // Two adds by one object still leave one entry, the second listener having replaced the first.
  ASSERT_EQ(1u, gPowerListeners.size());
  const IEventListener* second = gPowerListeners.begin()->second.get();
  auto calls = Host::ListenerCalls();
  // The register record holds three calls in order: the first listener on, the first off, the
  // second on.
  ASSERT_EQ(3u, calls.size());
  EXPECT_TRUE(calls[0].registered && calls[0].listener == first);
  EXPECT_TRUE(!calls[1].registered && calls[1].listener == first);
  EXPECT_TRUE(calls[2].registered && calls[2].listener == second);

  const size_t from = host.MethodCalls().size();
  Host::InjectPower(kPowerExternal);
  Host::WaitEventsIdle();
  // kPowerExternal reaches the script as 1, as kPowerLowBattery reached it as 3 in the test above.
  EXPECT_EQ(std::vector<std::string>{"OnPower(1)"}, CallsSince(from, object));  // once, not twice
  Run("PX.Power", "RemovePowerListener", {Arg(object)});
  EXPECT_TRUE(gPowerListeners.empty());
  EXPECT_EQ(0, Host::RegisteredListeners());
  host.ReleaseObject(object);
}

// The entries are the array's elements (one number too), in queue order.
TEST_F(ListenerEvents, CartridgeQueueBecomesAnArrayOfItsEntries) {
  Run("PX.Cartridge", "StartCartridgeListener");
  // Each case's states are injected in order and must come back as array text; since {7} expects
  // "[7]" and not "[1,2,3,7]", each read empties the queue, and the empty case reads "[]".
  const std::pair<std::vector<tCartridgeState>, std::string> cases[] = {
      {{1, 2, 3}, "[1,2,3]"}, {{7}, "[7]"}, {{}, "[]"}};
  for (const auto& c : cases) {
    for (tCartridgeState state : c.first) Host::InjectCartridge(state);
    Host::WaitEventsIdle();
    EXPECT_EQ(c.second, Run("PX.Cartridge", "GetCartridgeEventQueue"));
    EXPECT_EQ(0u, host.LiveObjects());
  }
  Run("PX.Cartridge", "StopCartridgeListener");
  // After the stop a new state is not queued, so the read gives "[]" and not "[4]".
  Host::InjectCartridge(4);
  Host::WaitEventsIdle();
  EXPECT_EQ("[]", Run("PX.Cartridge", "GetCartridgeEventQueue"));
}

TEST_F(ListenerEvents, AccelerometerQueueOnlyBetweenStartAndStop) {
  // A sample before the start is not queued at all: the queue reads as unset, not as empty.
  Host::InjectAccelerometerSample(9, 9, 9);
  Host::WaitEventsIdle();
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "GetAccelerometerEventQueue"));
  // Cleared here so PluginLines below holds only the start and stop lines.
  Host::ClearCapturedDebug();
  Run("PX.Accelerometer", "StartAccelerometerListener");
  Host::InjectAccelerometerSample(1, 2, 3);
  Host::InjectAccelerometerSample(-4, 5, -6);
  Host::WaitEventsIdle();
  // Each sample becomes one object with its three axes; the keys come out Z, Y, X, and the samples
  // in arrival order.
  EXPECT_EQ("[{\"_accelZ\":3,\"_accelY\":2,\"_accelX\":1},{\"_accelZ\":-6,\"_accelY\":5,\"_accelX\":-4}]",
            Run("PX.Accelerometer", "GetAccelerometerEventQueue"));
  // An immediate second read gives "[]": the read drained the queue, which stays present, not
  // unset, until the stop.
  EXPECT_EQ("[]", Run("PX.Accelerometer", "GetAccelerometerEventQueue"));
  EXPECT_EQ(0u, host.LiveObjects());
  Run("PX.Accelerometer", "StopAccelerometerListener");
  EXPECT_EQ("<unset>", Run("PX.Accelerometer", "GetAccelerometerEventQueue"));
  EXPECT_EQ((std::vector<tAccelerometerMode>{1, 0}), Host::AccelerometerModeCalls());
  EXPECT_EQ((std::vector<std::string>{"5:AccelerometerPlugin::StartAccelerometerListener\n",
                                      "5:AccelerometerPlugin::StopAccelerometerListener\n"}),
            PluginLines());
}

// Adding b after a: a is taken off and released before b's listener turns orientation mode on,
// so the sensor stays in that mode for b.
TEST_F(ListenerEvents, OrientationListenerReplacedThenRemoved) {
  void* a = host.NewObject();
  void* b = host.NewObject();
  Run("PX.Accelerometer", "AddOrientationListener", {Arg(a)});
  // The add takes one reference on a, making 2 with the host's own.
  EXPECT_EQ(2, host.Refs(a));
  Run("PX.Accelerometer", "AddOrientationListener", {Arg(b)});
  EXPECT_EQ(1, host.Refs(a));
  EXPECT_EQ(2, host.Refs(b));
  // Mode 3 for a's listener, 0 when it is taken off, then 3 for b's; the 0 comes before b's 3, so
  // the sensor ends in mode 3, as the next line checks.
  EXPECT_EQ((std::vector<tAccelerometerMode>{3, 0, 3}), Host::AccelerometerModeCalls());
  EXPECT_EQ(3u, CAccelerometerMPI().GetAccelerometerMode());
  auto calls = Host::ListenerCalls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_FALSE(calls[1].registered);
  // The second listener call takes off the very listener the first one registered, a's.
  EXPECT_EQ(calls[0].listener, calls[1].listener);

  const size_t from = host.MethodCalls().size();
  Host::InjectOrientation(2);
  Host::WaitEventsIdle();
  EXPECT_EQ(std::vector<std::string>{"OnOrientation(2)"}, CallsSince(from, b));
  EXPECT_EQ("2", Run("PX.Accelerometer", "GetOrientation"));

  // The argument here is the integer 0, not b, yet b's listener is taken off and b's reference
  // goes back to 1.
  Run("PX.Accelerometer", "RemoveOrientationListener", {host.Int(0)});
  EXPECT_EQ(1, host.Refs(b));
  EXPECT_EQ((std::vector<tAccelerometerMode>{3, 0, 3, 0, 0}), Host::AccelerometerModeCalls());
  // The last listener call concerns b's listener, the one registered third.
  EXPECT_EQ(calls[2].listener, Host::ListenerCalls().back().listener);
  EXPECT_EQ(0, Host::RegisteredListeners());
  host.ReleaseObject(a);
  host.ReleaseObject(b);
}
