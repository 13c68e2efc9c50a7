// The cartridge queue, the camera's microphone captures and the accelerometer service of the
// SDK stand-in: what they collect, what they record, and no level for a stopped capture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CameraControl.h"
#include "Plovix/Tessel/Host/CartridgeControl.h"

using namespace Plovix::Tessel;

// Both injected states must be delivered before anything is read, so the checks come only after
// WaitEventsIdle; the state getter then reports the later one, kCartridgeInserted.
TEST(SdkSensors, CartridgeQueueKeepsTheStatesAndEmptiesOnRead) {
  CCartridgeEventQueue queue;
  CEventMPI events;
  events.RegisterEventListener(&queue);
  Host::InjectCartridge(kCartridgeRemoved);
  Host::InjectCartridge(kCartridgeInserted);
  Host::WaitEventsIdle();
  EXPECT_EQ(kCartridgeInserted, GetCartridgeState());
  // GetQueue hands back the states in the order they were injected and empties the queue, so the
  // second call at the next line finds nothing.
  EXPECT_EQ((std::vector<uint32_t>{kCartridgeRemoved, kCartridgeInserted}), queue.GetQueue());
  EXPECT_TRUE(queue.GetQueue().empty());
  // The queue is a local, so it is taken off the listener list before it is destroyed at the end
  // of the test.
  events.UnregisterEventListener(&queue);
}

// Unregistering a null listener on a temporary CEventMPI is not refused; the one recorded call
// keeps registered false and the null pointer.
TEST(SdkSensors, NullUnregistrationIsAcceptedAndRecorded) {
  EXPECT_EQ(kNoErr, CEventMPI().UnregisterEventListener(nullptr));
  auto calls = Host::ListenerCalls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_FALSE(calls[0].registered);
  EXPECT_EQ(nullptr, calls[0].listener);
}

// A next handle of 0 makes the start fail with kInvalidAudCapHndl, and no capture file is left
// open.
TEST(SdkSensors, CaptureHandlesAreSettableAndAFailedStartOpensNothing) {
  CCameraMPI camera;
  Host::SetNextCaptureHandle(0);
  EXPECT_EQ(kInvalidAudCapHndl, camera.StartAudioCapture("/PX/Bulk/a.wav", nullptr, 0, 0));
  EXPECT_TRUE(Host::OpenCaptures().empty());
  // Worked example: with the next handle at 0xFFFFFFFF the first start gets 0xFFFFFFFF, and the
  // following one wraps past 0 to 1.
  Host::SetNextCaptureHandle(0xFFFFFFFFu);
  const tAudCapHndl last = camera.StartAudioCapture("/PX/Bulk/b.wav", nullptr, 0, 0);
  const tAudCapHndl wrapped = camera.StartAudioCapture("/PX/Bulk/c.wav", nullptr, 0, 0);
  EXPECT_EQ(0xFFFFFFFFu, last);
  EXPECT_EQ(1u, wrapped);  // never 0 for a capture that runs
  EXPECT_EQ((std::vector<std::string>{"/PX/Bulk/b.wav", "/PX/Bulk/c.wav"}), Host::OpenCaptures());
  EXPECT_EQ(kNoErr, camera.StopAudioCapture(last));
  // A handle already stopped is refused with kInvalidParamErr, like the handle 0 on the next line.
  EXPECT_EQ(kInvalidParamErr, camera.StopAudioCapture(last));
  EXPECT_EQ(kInvalidParamErr, camera.StopAudioCapture(0));
  EXPECT_EQ(kNoErr, camera.StopAudioCapture(wrapped));
  EXPECT_TRUE(Host::OpenCaptures().empty());
}

// Only known parameter ids are kept: setting id 99 is refused, and reading it gives 0.
TEST(SdkSensors, MicrophoneParametersKnownOnly) {
  CCameraMPI camera;
  EXPECT_EQ(kNoErr, camera.SetMicrophoneParam(kMicrophoneGain, 42));
  EXPECT_EQ(42, camera.GetMicrophoneParam(kMicrophoneGain));
  EXPECT_EQ(kInvalidParamErr, camera.SetMicrophoneParam(99, 1));
  EXPECT_EQ(0, camera.GetMicrophoneParam(99));
}

namespace {
// Holds its first Notify until released.
class HeldListener : public IEventListener {
 public:
  HeldListener() : IEventListener(kTypes, 1) {}
  // Records the level, wakes the test and blocks while holding the lock until released; the wait
  // gives the lock up, so the test can take it to set released. The cast relies on the listener
  // being registered for kMicrophoneLevel alone.
  tEventStatus Notify(const IEventMessage& msg) override {
    std::unique_lock<std::mutex> g(lock);
    levels.push_back(static_cast<const CMicrophoneMessage&>(msg).GetLevel());
    entered.notify_all();
    wake.wait(g, [&] { return released; });
    return kEventStatusOK;
  }
  static const unsigned long kTypes[1];
  std::mutex lock;
  std::condition_variable entered, wake;
  bool released = false;
  std::vector<int> levels;
};
const unsigned long HeldListener::kTypes[1] = {kMicrophoneLevel};
}  // namespace

// Once StopAudioCapture returns, the listener may go: the level in progress ended and the one
// still queued was dropped.
TEST(SdkSensors, StoppedCaptureHearsNothingMore) {
  HeldListener listener;
  CCameraMPI camera;
  // The capture's listener is the held one, so the first level delivered blocks the delivery of
  // everything after it.
  const tAudCapHndl h = camera.StartAudioCapture("", &listener, 0, 0);
  // Level 10 gets held inside Notify while level 20 waits behind it.
  Host::InjectMicrophoneLevel(10);
  Host::InjectMicrophoneLevel(20);
  {
    std::unique_lock<std::mutex> g(listener.lock);
    // Waits until Notify has recorded 10 and is blocked, so the stop below starts while a Notify
    // is in progress.
    listener.entered.wait(g, [&] { return !listener.levels.empty(); });
  }
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    camera.StopAudioCapture(h);
    stopped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // After 50 ms the stop has still not returned, because it waits for the Notify holding level 10.
  EXPECT_FALSE(stopped);  // waits for the Notify in progress
  {
    std::lock_guard<std::mutex> g(listener.lock);
    listener.released = true;
    listener.wake.notify_all();
  }
  // Once joined, the stop has returned: level 20, still queued, was dropped, and level 30 below
  // arrives after the capture ended.
  stopper.join();
  Host::InjectMicrophoneLevel(30);
  Host::WaitEventsIdle();
  EXPECT_EQ(std::vector<int>{10}, listener.levels);
}

TEST(SdkSensors, AccelerometerRecordsSettingsAndQueuesSamplesOnly) {
  CAccelerometerMPI accelerometer;
  CAccelerometerEventQueue queue;
  EXPECT_EQ(kNoErr, accelerometer.SetAccelerometerMode(kAccelerometerModeContinuous));
  // Mode 7 is refused and the continuous mode stays, yet the call is recorded, as the mode calls
  // checked below show.
  EXPECT_EQ(kInvalidParamErr, accelerometer.SetAccelerometerMode(7));
  EXPECT_EQ(kAccelerometerModeContinuous, accelerometer.GetAccelerometerMode());
  // A rate of 0 is refused but recorded too, so the rate calls read 0 then 50.
  EXPECT_EQ(kInvalidParamErr, accelerometer.SetAccelerometerRate(0));
  EXPECT_EQ(kNoErr, accelerometer.SetAccelerometerRate(50));
  EXPECT_EQ(50u, accelerometer.GetAccelerometerRate());
  EXPECT_EQ((std::vector<tAccelerometerMode>{1, 7}), Host::AccelerometerModeCalls());
  EXPECT_EQ((std::vector<uint32_t>{0, 50}), Host::AccelerometerRateCalls());

  accelerometer.RegisterEventListener(&queue);
  Host::InjectAccelerometerSample(1, -2, 3);
  // An orientation changes what GetOrientation reports but puts nothing in the queue, which holds
  // the two samples only.
  Host::InjectOrientation(2);
  Host::InjectAccelerometerSample(-4, 5, -6);
  Host::WaitEventsIdle();
  EXPECT_EQ(2, accelerometer.GetOrientation());
  auto samples = queue.GetQueue();
  ASSERT_EQ(2u, samples.size());
  EXPECT_EQ((std::vector<int>{1, -2, 3, -4, 5, -6}),
            (std::vector<int>{samples[0].accelX, samples[0].accelY, samples[0].accelZ, samples[1].accelX,
                              samples[1].accelY, samples[1].accelZ}));
  EXPECT_TRUE(queue.GetQueue().empty());
  accelerometer.UnregisterEventListener(&queue);
}

// Polled samples: the position's mean within its noise bound, the same stream for the same
// seed, queued samples first; setting failures refused and recorded.
TEST(SdkSensors, AccelerometerPollsScriptedPositionsAndRefusesSettingsOnRequest) {
  // Clears the position, queued samples, failures and recorded calls left from earlier tests.
  Host::ResetAccelerometer();
  CAccelerometerMPI accelerometer;
  Host::SetAccelerometerPosition({16, -3, 2, 1, 7});
  std::vector<tAccelerometerData> first;
  bool spread = false;
  for (int i = 0; i < 64; ++i) {
    const tAccelerometerData d = accelerometer.GetAccelerometerData();
    // Each axis stays within 1 of the position's first three values: 16, -3 and 2.
    EXPECT_LE(std::abs(d.accelX - 16), 1);
    EXPECT_LE(std::abs(d.accelY + 3), 1);
    EXPECT_LE(std::abs(d.accelZ - 2), 1);
    spread = spread || d.accelX != 16;
    first.push_back(d);
  }
  // At least one X differed from 16, so the noise does vary rather than sitting on the mean.
  EXPECT_TRUE(spread);
  // Setting the same position again restarts the same stream, so the next 64 polls repeat the
  // first ones.
  Host::SetAccelerometerPosition({16, -3, 2, 1, 7});  // the same seed again: the same stream
  Host::QueueAccelerometerSamples({{100, 200, 300, 0, 0}});
  // A queued sample is handed out before any polled one and does not advance the stream.
  const tAccelerometerData queued = accelerometer.GetAccelerometerData();
  EXPECT_EQ((std::vector<int>{100, 200, 300}), (std::vector<int>{queued.accelX, queued.accelY, queued.accelZ}));
  for (int i = 0; i < 64; ++i) {
    const tAccelerometerData d = accelerometer.GetAccelerometerData();
    EXPECT_EQ((std::vector<int>{first[i].accelX, first[i].accelY, first[i].accelZ}),
              (std::vector<int>{d.accelX, d.accelY, d.accelZ}));
  }
  // 64 polls, the queued sample and 64 more polls make 129 recorded samples.
  EXPECT_EQ(129u, Host::PolledAccelerometerSamples().size());

  Host::FailAccelerometerRate(kNoImplErr);
  Host::FailAccelerometerMode(kInvalidParamErr);
  EXPECT_EQ(kNoImplErr, accelerometer.SetAccelerometerRate(100));
  EXPECT_EQ(kInvalidParamErr, accelerometer.SetAccelerometerMode(1));
  // No mode was set since the reset, and the failed set leaves the mode disabled.
  EXPECT_EQ(kAccelerometerModeDisable, accelerometer.GetAccelerometerMode());
  // The failed rate call is still recorded, alone since the reset.
  EXPECT_EQ((std::vector<uint32_t>{100}), Host::AccelerometerRateCalls());
  Host::ResetAccelerometer();
  // The reset also lifts the planted failures and forgets the polled samples.
  EXPECT_EQ(kNoErr, accelerometer.SetAccelerometerMode(1));
  EXPECT_TRUE(Host::PolledAccelerometerSamples().empty());
}
