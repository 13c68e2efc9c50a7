// Device facts against uname, the client's answers passed on, and the fixed sample answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AloneInProcess.h"
#include "OracleTool.h"
#include "TestPlayer.h"
#include "TestSink.h"

// GetDevice answers "nodename:" followed by the host name that `uname -n` prints, and GetPlatform
// answers the `uname -s -r` line; the client records one trace per call, in call order.
TEST(DeviceFactEntries, KernelFactsAgainstUname) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  unsigned char buffer[256];
  ASSERT_EQ(1, t.GetDevice(&player.mMovie, buffer));
  EXPECT_EQ("nodename:" + RunOracleLine("uname -n"), reinterpret_cast<char*>(buffer));
  ASSERT_EQ(1, t.GetPlatform(&player.mMovie, buffer));
  EXPECT_EQ(RunOracleLine("uname -s -r"), reinterpret_cast<char*>(buffer));
  // A null buffer makes GetDevice answer 0, yet the call still leaves a trace, which is the third
  // SI_GetDevice below.
  EXPECT_EQ(0, t.GetDevice(&player.mMovie, nullptr));
  EXPECT_EQ((std::vector<std::string>{"SI_GetDevice\r\n", "SI_GetPlatform\r\n", "SI_GetDevice\r\n"}),
            player.mClient.mTraces);
}

TEST(DeviceFactEntries, FixedValuesAndTheClientsAnswers) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  MM_Object* m = &player.mMovie;
  TestClient& c = player.mClient;
  // The battery and volume answers are fixed values and do not come from the client; of these four
  // calls only the two maximum ones are traced.
  EXPECT_EQ(10, t.GetBatteryLevel(m));
  EXPECT_EQ(10, t.GetMaxBatteryLevel(m));
  EXPECT_EQ(100, t.GetVolumeLevel(m));
  EXPECT_EQ(100, t.GetMaxVolumeLevel(m));
  // The two client capabilities each add one bit to the base 0x1CF. For example, i = 1 sets A = 1
  // and B = 0, giving 0x1DF (0x10 added), and i = 3 sets A = 1 and B = 7, giving 0x1FF (0x10 and
  // 0x20 added).
  const long caps[4] = {0x1CF, 0x1DF, 0x1EF, 0x1FF};
  for (int i = 0; i < 4; ++i) {
    c.mCapabilityA = i & 1;
    c.mCapabilityB = (i >> 1) * 7;
    EXPECT_EQ(caps[i], t.GetDeviceCapabilities(m)) << i;
  }
  // Neither the fixed answers nor the capability calls add traces, so only the two maximum-level
  // calls are here.
  EXPECT_EQ((std::vector<std::string>{"SI_GetMaxBatteryLevel\r\n", "SI_GetMaxVolumeLevel\r\n"}), c.mTraces);

  // From here on each entry passes the client's answer through unchanged, negative values
  // included, and the client records the arguments it was given.
  c.mPowerSource = -3;
  c.mSoftkeys = 4;
  c.mSoftkeyLocation = 2;
  c.mBacklightAnswer = -7;
  c.mScreenWidth = 800;
  c.mScreenHeight = 480;
  c.mScreenQuery = 16;
  EXPECT_EQ(-3, t.GetPowerSource(m));
  EXPECT_EQ(4, t.GetNumberOfSoftkeys(m));
  EXPECT_EQ(2, t.GetSoftkeyLocation(m));
  EXPECT_EQ(-7, t.ExtendBacklightDuration(m, 30));
  EXPECT_EQ(std::vector<unsigned short>{30}, c.mBacklight);
  // The third output takes the client's screen query value, 16 here.
  unsigned short w = 0, h = 0, third = 0;
  EXPECT_EQ(1, t.GetScreenInfo(m, &w, &h, &third));
  EXPECT_EQ(800, w);
  EXPECT_EQ(480, h);
  EXPECT_EQ(16, third);
  EXPECT_EQ(1, t.SetFullScreen(m, 1));
  EXPECT_EQ(std::vector<unsigned short>{1}, c.mFullScreen);
  EXPECT_EQ(1, t.Quit(m, nullptr));
  EXPECT_EQ(1, c.mQuitCount);
  // With null arguments this entry still answers 1.
  EXPECT_EQ(1, t.DoFsCommand(m, nullptr, nullptr, nullptr));
  c.mErrorAnswer = 5;
  EXPECT_EQ(5, player.mTables.error.NotifyError(m, 42));
  EXPECT_EQ(std::vector<short>{42}, c.mErrors);
  EXPECT_EQ("SI_NotifyError\r\n", c.mTraces.back());
  // The trace count is kept so the test can show that the four unsupported entries below add no
  // trace.
  size_t traces = c.mTraces.size();
  EXPECT_EQ(-1, t.SetSoftkeys(m, 0, nullptr));
  EXPECT_EQ(-1, t.ResetSoftkeys(m));
  EXPECT_EQ(-1, t.StartVibrate(m, 1, 2, 3));
  EXPECT_EQ(-1, t.StopVibrate(m));
  EXPECT_EQ(traces, c.mTraces.size());  // unsupported at once, no trace

  unsigned char buffer[300];
  c.mDeviceID = "ID-42";
  EXPECT_EQ(1, t.GetDeviceID(m, buffer));
  EXPECT_STREQ("ID-42", reinterpret_cast<char*>(buffer));
  c.mLanguage = std::string(400, 'l');  // longer than the bound: 255 bytes and the terminator
  // The buffer is prefilled with 'Z' so the check on buffer[256] can tell whether anything was
  // written past the terminator at index 255.
  std::memset(buffer, 'Z', sizeof(buffer));
  EXPECT_EQ(1, t.GetLanguage(m, buffer));
  EXPECT_EQ(std::string(255, 'l'), reinterpret_cast<char*>(buffer));
  EXPECT_EQ('Z', buffer[256]);
}

// A movie with no client shows the fallbacks: the capabilities drop to the base 0x1CF, the
// backlight answers -1, most other entries answer 0, and Malloc gives null.
TEST(DeviceFactEntries, WithoutAClient) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  MM_Object m{player.mCallbackTables, nullptr};
  unsigned char buffer[16] = {};
  EXPECT_EQ(0x1CF, t.GetDeviceCapabilities(&m));
  EXPECT_EQ(-1, t.ExtendBacklightDuration(&m, 5));
  EXPECT_EQ(0, t.GetDeviceID(&m, buffer));
  EXPECT_EQ(0, t.GetLanguage(&m, buffer));
  EXPECT_EQ(0, t.Quit(&m, nullptr));
  EXPECT_EQ(0, t.SetFullScreen(&m, 1));
  EXPECT_EQ(0, t.GetScreenInfo(&m, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, player.mTables.error.NotifyError(&m, 1));
  EXPECT_EQ(0, player.mTables.playerControl.UpdateFrameInterval(&m, 33));
  EXPECT_EQ(nullptr, player.mTables.playerControl.Malloc(&m, 1));
}

TEST(SampleAnswerEntries, NetworkAnswersAsATable) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  struct Row {
    unsigned short kind;
    short result;
    long value;
  };
  // Kinds 0, 3 and 10 answer -1. The remaining listed kinds answer 1 and write a fixed value.
  const Row rows[] = {{0, -1, 0}, {3, -1, 0}, {4, 1, 100}, {5, 1, 80}, {6, 1, 2},
                      {7, 1, 1},  {8, 1, 2},  {9, 1, 9},   {10, -1, 0}};
  for (const Row& r : rows) {
    // The value 12345 is a sentinel. Every row expects it to be overwritten, so even a failing
    // kind writes 0.
    long value = 12345;
    EXPECT_EQ(r.result, t.GetNetworkInfo(&player.mMovie, r.kind, &value)) << r.kind;
    EXPECT_EQ(r.value, value) << r.kind;
  }
  const char* texts[] = {
      "310: Mobile Network Code is 310 (Cingular Wireless)", "310: Mobile Carrier Code is 310 (Cingular Wireless)",
      "Mobile Network Name is \"Cingular Wireless\"", "mMode: Active network connection is named \"mMode\""};
  // With encoding 2 the text arrives as wide units, which are narrowed unit by unit before
  // comparing; with encoding 0 it arrives as a narrow text.
  for (int encoding : {0, 2}) {
    player.mClient.mStringEncoding = encoding;
    for (unsigned short kind = 0; kind < 5; ++kind) {
      TestSink s;
      // Kind 4 answers -1 and delivers nothing, so no text is checked for it.
      EXPECT_EQ(kind < 4 ? 1 : -1, t.GetNetworkInfoString(&player.mMovie, kind, s.get())) << kind;
      if (kind == 4) continue;
      std::string got =
          encoding == 2 ? std::string(s.mWideTexts.at(0).begin(), s.mWideTexts.at(0).end()) : s.mTexts.at(0);
      EXPECT_EQ(texts[kind], got);
    }
  }
  // A null sink answers 0, and so does a movie without a client.
  EXPECT_EQ(0, t.GetNetworkInfoString(&player.mMovie, 0, nullptr));
  MM_Object noClient{player.mCallbackTables, nullptr};
  TestSink s;
  EXPECT_EQ(0, t.GetNetworkInfoString(&noClient, 0, s.get()));
}

TEST(SampleAnswerEntries, CallerInfoCyclesThroughSixAnswers) {
  PX_TEST_ALONE_IN_PROCESS();  // the sample answers cycle for the process
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  // The answers cycle through six values, 0, 1, 2, 3, 4 and -1; the seventh call wraps back to 0.
  const short expected[] = {0, 1, 2, 3, 4, -1, 0};
  for (int i = 0; i < 7; ++i) {
    TestSink name, number;
    EXPECT_EQ(expected[i], t.GetCallerInfo(&player.mMovie, name.get(), number.get())) << i;
    // The answer alone decides what is delivered: the name only for answers 0 and 2, and the
    // number only for answers 0 and 1.
    int counter = expected[i];
    EXPECT_EQ(counter == 0 || counter == 2 ? std::vector<std::string>{"Flashlite"} : std::vector<std::string>{},
              name.mTexts)
        << i;
    EXPECT_EQ(counter == 0 || counter == 1 ? std::vector<std::string>{"123-456-7890"} : std::vector<std::string>{},
              number.mTexts)
        << i;
  }
  MM_Object noClient{player.mCallbackTables, nullptr};
  TestSink name, number;
  // The seven calls above left the cycle at its second answer, so this call answers 1 even though
  // no client is present.
  EXPECT_EQ(1, t.GetCallerInfo(&noClient, name.get(), number.get()));  // counts on, delivers nothing
  EXPECT_TRUE(number.mTexts.empty());
}
