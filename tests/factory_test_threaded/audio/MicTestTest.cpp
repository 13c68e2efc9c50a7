// The microphone test on the event thread and the virtual clock: the recording time from the
// configuration, the tools' command lines per family, the progress lines, the font restored.
#include <string>
#include <vector>

#include "TestScreen.h"
#include "hwtests/audio/MicTest.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;

namespace {
class TollgateMicTest : public factorytest::TestScreen {
 protected:
  void Run(int family, const std::string& config) {
    Board(1, family, 0, config);
    kFontSize_Large = 20;
    CMicTest test(mHandle, &debounce_);
    EXPECT_EQ(0, test.Activate());
    mSeconds = test.RecordSeconds();
  }
  std::vector<std::string> Tools() {
    std::vector<std::string> lines;
    for (const auto& l : pxos::commands::Recorded())
      if (l.rfind("arecord", 0) == 0 || l.rfind("aplay", 0) == 0 || l.rfind("pxd-ctrl", 0) == 0) lines.push_back(l);
    return lines;
  }
  std::vector<const Host::FontDraw*> Draws(const std::string& text) {
    mDraws = Host::FontDraws();
    std::vector<const Host::FontDraw*> found;
    for (const auto& d : mDraws)
      if (d.text == text) found.push_back(&d);
    return found;
  }
  int mSeconds = 0;
  std::vector<Host::FontDraw> mDraws;
};
}  // namespace

// Record, play back and leave; the recording blocks the loop for its time plus half a second,
// and keys pressed meanwhile are acted on afterwards.
TEST_F(TollgateMicTest, RecordsPlaysBackAndEndsOnHome) {
  Press(0x1, 1100);
  Press(0x2, 1200);  // during the recording: taken when it ends
  Press(0x10000, 8000);
  Run(2, "_Mic_Recording_Time=3;\n");
  EXPECT_EQ(3, mSeconds);
  EXPECT_EQ((std::vector<std::string>{"pxd-ctrl set volume 8",
                                      "arecord -r 16000 -f S16_LE -d 3 /PX/Base/Tollgate/micRecord.wav",
                                      "aplay /PX/Base/Tollgate/micRecord.wav"}),
            Tools());
  EXPECT_TRUE(pxtest::Exists("/PX/Base/Tollgate/micRecord.wav"));
  EXPECT_TRUE(Drew("<Up>       Record for 3 seconds"));
  const int h = [] {
    CFontMPI font;
    font.LoadFont("Verdana.ttf", 20);
    tFontMetrics m = {};
    font.GetFontMetrics(&m);
    return m.height;
  }();
  for (const char* line : {"Recording...", "Recording Finished.", "Playing back Recording..."}) {
    const auto d = Draws(line);
    ASSERT_EQ(1u, d.size()) << line;
    EXPECT_EQ(7 * h, d[0]->y) << line;
    EXPECT_EQ(0xff44ccffu, d[0]->color) << line;
  }
  const auto home = Draws("Press <Home> to return to Main Menu");
  ASSERT_EQ(1u, home.size());
  EXPECT_EQ(13 * h, home[0]->y);
  EXPECT_EQ(0xff44cc00u, home[0]->color);
  EXPECT_EQ(20, home[0]->size);
  EXPECT_EQ(8, pxos::device::DaemonVolume());
}

TEST_F(TollgateMicTest, AnOddProgramFolderStaysOneWord) {
  for (int family : {2, 3}) {
    SCOPED_TRACE(family);
    Press(0x1, 1100);
    Press(0x2, 1200);
    Press(0x10000, 8000);
    Board(1, family, 0, "_Mic_Recording_Time=3;\n");
    InOddFolder();
    CMicTest test(mHandle, &debounce_);
    EXPECT_EQ(0, test.Activate());
    const std::string device = family == 3 ? "arecord -D sysdefault" : "arecord";
    EXPECT_EQ((std::vector<std::string>{"pxd-ctrl set volume 8",
                                        device + " -r 16000 -f S16_LE -d 3 " + OddWord("/micRecord.wav"),
                                        "aplay " + OddWord("/micRecord.wav")}),
              Tools());
    TearDown();
  }
}

TEST_F(TollgateMicTest, RecordingTimeAndDevicePerFamily) {
  struct Case {
    int family;
    std::string config;
    const char* record;
  } cases[] = {
      {1, "", "arecord -r 16000 -f S16_LE -d 4 /PX/Base/Tollgate/micRecord.wav"},  // the default
      {3, "_Mic_Recording_Time=0;\n", "arecord -D sysdefault -r 16000 -f S16_LE -d 5 /PX/Base/Tollgate/micRecord.wav"},
      {0, "_Mic_Recording_Time=-2;\n", "arecord -r 16000 -f S16_LE -d 5 /PX/Base/Tollgate/micRecord.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    Press(0x1, 1100);
    Press(0x10000, 9000);
    Run(c.family, c.config);
    ASSERT_EQ(2u, Tools().size());
    EXPECT_EQ(c.record, Tools()[1]);
    TearDown();
  }
}

// Playback before any recording runs the tool on a missing file; its line appears and goes.
TEST_F(TollgateMicTest, PlaybackWithoutRecordingClearsItsLine) {
  Press(0x2, 1100);
  Press(0x100, 1200);  // Menu ends the test too
  Run(2, "");
  EXPECT_EQ("aplay /PX/Base/Tollgate/micRecord.wav", Tools().back());
  const auto d = Draws("Playing back Recording...");
  ASSERT_EQ(1u, d.size());
  EXPECT_EQ(0xff44cc00u, d[0]->color);  // the colour the screen left
  EXPECT_EQ(0xff000000u, PixelAt(2, d[0]->y + 2));
}
