// The audio test on the event thread and the virtual clock: the four sounds and their
// switching, the headset line drawn from the event thread, chords, the volume on entry and
// the mute on leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/AudioVolumeControl.h"
#include "TestScreen.h"
#include "hwtests/audio/AudioTest.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;

namespace {
const char* const kFiles[] = {"Noise.raw", "Sine.raw", "Left.raw", "Right.raw"};

class TollgateAudioTest : public factorytest::TestScreen {
 protected:
  void SetUp() override {
    Board(1, 0);
    for (const char* f : kFiles) {
      pxtest::WriteFile(std::string("/PX/Base/Tollgate/rsrc/") + f, "raw");
      Host::SetAudioDuration(f, 0);  // a test sound lasts until it is stopped
    }
    pxtest::WriteFile("/sys/devices/platform/px1000-audio/volume", "0");
    mHeight = LineHeight();
  }
  // A key down and up with whatever else is held (the headset state stays in both).
  void Press(unsigned long keys, unsigned long held = 0) {
    Host::InjectButton(held | keys, keys, Host::AtMSecs(mAt));
    Host::InjectButton(held, keys, Host::AtMSecs(mAt + 2));
    mAt += 10;
  }
  std::vector<std::string> Started() {
    std::vector<std::string> files;
    for (const auto& s : Host::AudioStarts()) files.push_back(s.path);
    return files;
  }
  std::vector<std::string> DrawnOn(int line) {
    std::vector<std::string> texts;
    for (const auto& d : Host::FontDraws())
      if (d.y == line * mHeight) texts.push_back(d.text);
    return texts;
  }
  size_t Find(const std::string& text) { return Host::CapturedDebugText().find(text); }
  int mHeight = 0;
  uint64_t mAt = 10;
};
}  // namespace

TEST_F(TollgateAudioTest, EachArrowStartsItsSoundWithTheArgumentsAndHomeMutes) {
  CAudioTest test(mHandle, &debounce_);
  for (unsigned long key : {0x1ul, 0x2ul, 0x8ul, 0x4ul}) Press(key);
  Press(0x10000);
  EXPECT_EQ(0, test.Activate());
  EXPECT_EQ((std::vector<std::string>{"Noise.raw", "Sine.raw", "Left.raw", "Right.raw"}), Started());
  for (const auto& s : Host::AudioStarts()) {
    EXPECT_EQ(100u, s.volume);
    EXPECT_EQ(1u, s.priority);
    EXPECT_EQ(0, s.pan);
    EXPECT_EQ(nullptr, s.listener);
    EXPECT_EQ(10000ul, s.payload);
    EXPECT_EQ(2ul, s.flags);
    EXPECT_NE(kNoAudioID, s.id);  // found in the resource folder by name
  }
  EXPECT_EQ(4u, Host::StoppedAudio().size());  // three switches and Home
  EXPECT_EQ(
      (std::vector<std::string>{"Playing: White noise", "Playing: 1 KHz Sine Wave", "Playing: Left", "Playing: Right"}),
      std::vector<std::string>(DrawnOn(8)));
  EXPECT_EQ(100, CAudioMPI().GetMasterVolume());
  EXPECT_EQ("1023", pxtest::ReadFile("/sys/devices/platform/px1000-audio/volume"));
  EXPECT_EQ(0, pxos::device::DaemonVolume());
  EXPECT_NE(std::string::npos, Find("\n\nAudio Test Exit: mute audio, ...."));
  EXPECT_NE(std::string::npos, Find("Test Complete Event posted \n"));
}

TEST_F(TollgateAudioTest, TheSameKeyTwiceChangesNothingAndSwitchingTracesTheStopFirst) {
  CAudioTest test(mHandle, &debounce_);
  Press(0x2);
  Press(0x2);  // playing already: no restart, no trace, no new line 8
  Press(0x1);
  Press(0x10000);
  test.Activate();
  EXPECT_EQ((std::vector<std::string>{"Sine.raw", "Noise.raw"}), Started());
  EXPECT_EQ((std::vector<std::string>{"Playing: 1 KHz Sine Wave", "Playing: White noise"}), DrawnOn(8));
  const size_t stop = Find("Stopping Audio: 1 KHz Sine Wave\n");
  const size_t next = Find("Playing: White noise\n");
  ASSERT_NE(std::string::npos, stop);
  EXPECT_LT(stop, next);
  EXPECT_NE(std::string::npos, Find("Stopping Audio: White noise\n"));  // Home stops it
}

TEST_F(TollgateAudioTest, ChordsAndOtherKeysStartNothingAndHomeWithoutSoundTracesNoStop) {
  CAudioTest test(mHandle, &debounce_);
  Press(0x3);  // Up and Down together
  Press(0x10);
  Host::InjectButton(0x1, 0x1, Host::AtMSecs(mAt));
  Host::InjectButton(0x5, 0x4, Host::AtMSecs(mAt + 5));  // Right while Up is held: Right alone
  Host::InjectButton(0x0, 0x5, Host::AtMSecs(mAt + 7));
  mAt += 20;
  Press(0x10000);
  test.Activate();
  EXPECT_EQ((std::vector<std::string>{"Noise.raw", "Right.raw"}), Started());
  CAudioTest quiet(mHandle, &debounce_);
  Host::ClearCapturedDebug();
  Press(0x100);  // Menu ends it too
  quiet.Activate();
  EXPECT_EQ(std::string::npos, Find("Stopping Audio"));
}

TEST_F(TollgateAudioTest, TheHeadsetLineFollowsTheJackWhileASoundPlays) {
  Host::SetButtonState(0x1000);  // plugged in before the test
  CAudioTest test(mHandle, &debounce_);
  Press(0x8, 0x1000);
  Host::InjectButton(0x0, 0x1000, Host::AtMSecs(mAt));  // unplugged
  Host::InjectButton(0x1000, 0x1000, Host::AtMSecs(mAt + 5));
  mAt += 10;
  Press(0x10000, 0x1000);
  test.Activate();
  EXPECT_EQ((std::vector<std::string>{"<Headset Connected>", "<Headset Disconnected>", "<Headset Connected>"}),
            DrawnOn(11));
  EXPECT_EQ(std::vector<std::string>{"Playing: Left"}, DrawnOn(8));  // the jack leaves line 8 alone
  EXPECT_EQ(std::vector<std::string>{"Left.raw"}, Started());
  EXPECT_EQ(1u, Host::StoppedAudio().size());  // only Home's stop
  for (const auto& d : Host::FontDraws())
    if (d.y == 11 * mHeight) { EXPECT_EQ(0xff44ccfful, d.color); }
}

TEST_F(TollgateAudioTest, PowerOffGestureStopsTheSoundAndAFailingPoweroffEndsTheTest) {
  CAudioTest test(mHandle, &debounce_);
  Press(0x1);
  pxos::device::FailCommand("poweroff", 1);
  Press(0xc000);
  EXPECT_EQ(0, test.Activate());  // no Home needed
  EXPECT_EQ(1u, Host::StoppedAudio().size());
  EXPECT_NE(std::string::npos, Find("Error! Unable to shutdown system\n"));
  EXPECT_EQ(0, pxos::device::DaemonVolume());
}
