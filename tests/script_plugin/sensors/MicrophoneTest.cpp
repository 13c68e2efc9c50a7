// PX.Microphone without events: parameters, the one capture to a file, and the listeners'
// own captures and references.
#include "Plovix/Tessel/Host/CameraControl.h"
#include "SensorFixture.h"
#include "sensors/MicrophonePlugin.h"

using namespace Plovix::Tessel;

TEST_F(SensorTest, MicrophoneParametersPassTheSdkResults) {
  Host::ClearCapturedDebug();
  // Set answers the SDK's result, 0 here, and Get reads back 42 for the gain parameter.
  EXPECT_EQ("0", Run("PX.Microphone", "SetMicrophoneParameter", {host.Int(kMicrophoneGain), host.Int(42)}));
  EXPECT_EQ("42", Run("PX.Microphone", "GetMicrophoneParameter", {host.Int(kMicrophoneGain)}));
  // For the unknown parameter 99, the SDK's error code comes back unchanged as the result.
  EXPECT_EQ(std::to_string(kInvalidParamErr),
            Run("PX.Microphone", "SetMicrophoneParameter", {host.Int(99), host.Int(1)}));
  // Calls missing an argument answer no value and trace nothing. The three lines below come from
  // the three complete calls.
  EXPECT_EQ("<unset>", Run("PX.Microphone", "SetMicrophoneParameter", {host.Int(kMicrophoneGain)}));
  EXPECT_EQ("<unset>", Run("PX.Microphone", "GetMicrophoneParameter"));
  EXPECT_EQ(
      (std::vector<std::string>{
          "5:PX_Microphone::SetMicrophoneParameter 0, 42: =0\n", "5:PX_Microphone::GetMicrophoneParameter 0: =42\n",
          "5:PX_Microphone::SetMicrophoneParameter 99, 1: =" + std::to_string(kInvalidParamErr) + "\n"}),
      PluginLines());
}

// One capture at a time; a stop with an argument or without a capture does nothing; a failed
// start gives 0 and leaves nothing open.
TEST_F(SensorTest, OneCaptureFromStartToStop) {
  const std::string path = "/PX/Bulk/Data/voice.wav";
  struct Step {
    const char* method;
    std::vector<void*> args;
    std::string result;
    size_t open;
  } steps[] = {
      {"StopMicrophoneCapture", {}, "<unset>", 0},
      {"StartMicrophoneCapture", {host.String(path)}, "1", 1},
      {"StartMicrophoneCapture", {host.String("/PX/Bulk/other.wav")}, "<unset>", 1},
      {"StopMicrophoneCapture", {host.Int(1)}, "<unset>", 1},
      {"StopMicrophoneCapture", {}, "0", 0},
      {"StartMicrophoneCapture", {}, "<unset>", 0},
  };
  // A stop with nothing open answers nothing. A second start while one is open answers nothing and
  // keeps one open. A stop with an argument is ignored. The plain stop returns 0 and closes the
  // capture.
  for (Step& s : steps) {
    EXPECT_EQ(s.result, Run("PX.Microphone", s.method, s.args)) << s.method;
    EXPECT_EQ(s.open, Host::OpenCaptures().size()) << s.method;
  }
  // After the stop both the capture handle global and the camera pointer are cleared.
  EXPECT_EQ(0u, ghMicCapture);
  EXPECT_EQ(nullptr, gpCameraMPI);

  // A next handle of 0 makes the start fail: it answers 0, nothing stays open, the handle stays 0,
  // and the trace prints nil.
  Host::SetNextCaptureHandle(0);
  Host::ClearCapturedDebug();
  EXPECT_EQ("0", Run("PX.Microphone", "StartMicrophoneCapture", {host.String(path)}));
  EXPECT_TRUE(Host::OpenCaptures().empty());
  EXPECT_EQ(0u, ghMicCapture);
  // With no open capture, stop answers no value.
  EXPECT_EQ("<unset>", Run("PX.Microphone", "StopMicrophoneCapture"));
  EXPECT_EQ(std::vector<std::string>{"5:PX_Microphone::StartMicrophoneCapture " + path + ": =0 ((nil))\n"},
            PluginLines());
  // The next start works again.
  EXPECT_EQ("1", Run("PX.Microphone", "StartMicrophoneCapture", {host.String(path)}));
  EXPECT_EQ("0", Run("PX.Microphone", "StopMicrophoneCapture"));
}

TEST_F(SensorTest, MicrophoneListenersHoldTheirObjectAndCapture) {
  // Two fresh script objects, each holding one reference from the test.
  void* a = host.NewObject();
  void* b = host.NewObject();
  EXPECT_EQ("<unset>", Run("PX.Microphone", "AddMicrophoneListener", {Arg(a)}));
  EXPECT_EQ("<unset>", Run("PX.Microphone", "AddMicrophoneListener", {Arg(b)}));
  EXPECT_EQ("<unset>", Run("PX.Microphone", "AddMicrophoneListener", {Arg(a)}));  // replaces a's
  // Adding a a second time replaces its entry. a holds just one extra reference, there are two
  // listeners, and each listener opened its own capture with an empty path.
  EXPECT_EQ(2, host.Refs(a));
  EXPECT_EQ(2u, gMicrophoneListeners.size());
  EXPECT_EQ((std::vector<std::string>{"", ""}), Host::OpenCaptures());
  // After two removals a is back at one reference, so the second removal changes nothing. b's
  // capture is the one left.
  Run("PX.Microphone", "RemoveMicrophoneListener", {Arg(a)});
  Run("PX.Microphone", "RemoveMicrophoneListener", {Arg(a)});
  EXPECT_EQ(1, host.Refs(a));
  EXPECT_EQ(1u, Host::OpenCaptures().size());
  Run("PX.Microphone", "RemoveMicrophoneListener", {Arg(b)});
  EXPECT_EQ(1, host.Refs(b));
  EXPECT_TRUE(Host::OpenCaptures().empty());
  host.ReleaseObject(a);
  host.ReleaseObject(b);
}

TEST_F(SensorTest, MicrophoneObjectsHaveNoNativeInstance) {
  // The object has no native instance, and destroying it leaves no live objects.
  void* mic = host.Construct("PX.Microphone");
  EXPECT_EQ(nullptr, host.NativeOf(mic));
  host.Destroy(mic);
  EXPECT_EQ(0u, host.LiveObjects());
}
