// The OSS output's failure paths (the host has no sound device; "/dev/dsp" goes through the
// device root) and the interval alarm that the sound object's destructor cancels.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <fstream>
#include <string>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "TestClient.h"
#include "pxos/DeviceRoot.h"
#include "sound/SoundObject.h"
#include "sound/UnixSoundOSS.h"

namespace Host = Plovix::Tessel::Host;

namespace {
// Scans the lines in order and returns true at the first one that contains text anywhere in it; an
// empty vector gives false.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (auto& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

// With no sound device the open still returns 0 but leaves mDevice at -1. The requested settings
// are logged before the open is tried, and Resume retries the same path, so the same open failure
// is logged again.
TEST(UnixSoundOSS, NoDeviceMeansOpenFailsAndResumeTriesDevDsp) {
  UnixSoundOSS oss(nullptr);
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, oss.OpenDevice(2, 16, 32000, 4096, "/dev/dsp"));
  EXPECT_EQ(-1, oss.mDevice);
  std::string text = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos,
            text.find("requested:  channels:2, sampleSize:16, sampleRate:32000 fragmentSize = 4096\n"));
  EXPECT_NE(std::string::npos, text.find("Device Failed to open :"));
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, oss.Resume());
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Device Failed to open :"));
  EXPECT_EQ(0, oss.CloseDevice());
}

// A plain file under the device root opens but is no sound device: the first setting fails.
TEST(UnixSoundOSS, PlainFileRefusesTheSettings) {
  // The temporary stream writes one byte and closes at the end of this statement, so the file
  // exists with content before OpenDevice opens it.
  std::ofstream(pxos::HostPath("/tmp/notdsp")) << "x";
  UnixSoundOSS oss(nullptr);
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, oss.OpenDevice(1, 16, 8000, 1024, "/tmp/notdsp"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("Failed to set Channels"));
  // The descriptor opened on the plain file is not kept once the channel setting fails: mDevice
  // reads -1 again.
  EXPECT_EQ(-1, oss.mDevice);
}

// On a device that was never opened, a null buffer gives 0 while an empty length gives 1. The
// three queries return fallback values and raise asserts, which are captured instead of stopping
// the run and are then matched by their text.
TEST(UnixSoundOSS, ClosedDeviceAndUnimplementedCalls) {
  UnixSoundOSS oss(nullptr);
  char data[4] = {};
  EXPECT_EQ(0, oss.FillSoundBuffer(nullptr, 4));
  EXPECT_EQ(1, oss.FillSoundBuffer(data, 0));
  // Clearing here means the captured asserts come only from the three calls below.
  Host::ClearCapturedAsserts();
  EXPECT_EQ(-1, oss.GetRemainingBytes());
  EXPECT_EQ(0, oss.Write());
  EXPECT_EQ(0, oss.GetBufferLatency());
  const std::string source = "source/client/saplayer/linux/host_if/unixsoundoss";
  auto asserts = Host::CapturedAsserts();
  EXPECT_TRUE(Has(asserts, "assert: " + source + " @ line 218 (!\"GETODELAY failed\\n\") \n"));
  EXPECT_TRUE(Has(asserts, "assert: " + source + " @ line 116 (!\"not implemented\") \n"));
  EXPECT_TRUE(Has(asserts, "assert: " + source + " @ line 121 (!\"not implemented\") \n"));
}

// regtimer(0) arms ITIMER_REAL to repeat every 50000 microseconds (50 ms). Destroying a
// SoundObject at the end of the inner block must disarm it, so afterwards both the interval and
// the time left read zero.
TEST(RegTimer, FiftyMillisecondAlarmCancelledBySoundObjectDestructor) {
  EXPECT_EQ(0, regtimer(0));
  itimerval timer{};
  getitimer(ITIMER_REAL, &timer);
  EXPECT_EQ(50000, timer.it_interval.tv_usec);
  EXPECT_EQ(0, timer.it_interval.tv_sec);
  {
    TestClient client;
    SoundObject sound(&client);
  }
  getitimer(ITIMER_REAL, &timer);
  EXPECT_EQ(0, timer.it_interval.tv_usec);
  EXPECT_EQ(0, timer.it_value.tv_usec);
  EXPECT_EQ(0, timer.it_value.tv_sec);
}
}  // namespace
