// CTollgate: version text, board and screen identification, Init failures, the validation
// result screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "dispatcher/Tollgate.h"
#include "globals/Globals.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"

using namespace Plovix::Tessel;
using pxos::commands::ExitStatus;
using pxos::commands::InstallFake;

namespace {
// Each test starts from a laid-out program folder and a configuration holding only the board
// revision and debug level; SetUp also answers the shell commands that Init and the menu run: the
// BMA222 and kernel command-line searches exit with status 1, the mfgmode check returns 0, and the
// validation script returns mValidateStatus.
class TollgateDispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    factorytest::LayProgram();
    pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", "_BoardRevLevel=\"B3\";\n_DebugLevel=5;\n");
    InstallFake(" dmesg | grep BMA222", [](const std::string&) { return ExitStatus(1); });
    InstallFake("ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x", [](const std::string&) { return 0; });
    InstallFake("cat /proc/cmdline | grep -c mmcblk", [](const std::string&) { return ExitStatus(1); });
    InstallFake("/PX/Base/Tollgate/ValidateBase.sh", [this](const std::string&) { return mValidateStatus; });
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& d : Host::FontDraws()) texts.push_back(d.text);
    return texts;
  }
  // True only when some font draw has exactly this text and this colour.
  bool Drew(const std::string& text, unsigned long color) {
    for (const auto& d : Host::FontDraws())
      if (d.text == text && d.color == color) return true;
    return false;
  }
  // What the faked validation script returns; set before a key starts validation.
  int mValidateStatus = 0;
};
}  // namespace

TEST_F(TollgateDispatcher, VersionFromMetaInf) {
  struct Case {
    const char* meta;  // null: no meta.inf
    int result;
    const char* text;
    int mode;
  } cases[] = {
      {"Name=\"Tollgate\"\nVersion=\"1.2.345i\"\n", 0, "Toll Gate 2.05.345i", 1},
      {"Version=\"1.2.345j\"\n", 0, "Toll Gate 2.05.345j", 2},
      {"Version=\"1.2.345\"\n", 0, "Toll Gate 2.05.345", 0},
      {"Version=1.2.77i", 0, "Toll Gate 2.05.77", 0},  // no final newline: its last character goes
      {"Version=\"1.2\"\n", 1, "Error! Can't find version number", 0},
      {"Name=x\n", 1, "Error! Can't read meta.inf", 0},
      {"Version=\"1.2.\"\n", 0, "Toll Gate 2.05.", 0},
      {nullptr, 1, "Error! Can't open meta.inf", 0},
  };
  // One object serves every case: each Version call reads meta.inf afresh, and the file is removed
  // and rewritten per case.
  CTollgate tollgate;
  for (const Case& c : cases) {
    pxtest::RemoveAll("/PX/Base/Tollgate/meta.inf");
    if (c.meta != nullptr) pxtest::WriteFile("/PX/Base/Tollgate/meta.inf", c.meta);
    // Set to 9 first, so a case that succeeds must have written the mode itself: a final 'i' gives
    // 1, 'j' gives 2, no letter 0.
    gFWinternalMode = 9;
    char out[100] = "";
    EXPECT_EQ(c.result, tollgate.Version(out)) << (c.meta ? c.meta : "(none)");
    EXPECT_STREQ(c.text, out);
    if (c.result == 0) { EXPECT_EQ(c.mode, gFWinternalMode) << c.meta; }
  }
}

TEST_F(TollgateDispatcher, BoardAndScreenFromTheBoardFiles) {
  struct Case {
    const char* rev;  // null: file missing
    const char* family;
    const char* platform;
    const char* size;
    int board, fam, plat, width, height, screenClass, font, small, large;
  } cases[] = {
      {"0x12\n", "SLAT\n", "TUVA\n", "1024x600\n", 18, 2, 1, 1024, 600, 4, 24, 20, 30},
      {"0\n", "ZUK\n", "VESTRIMA\n", "320x200\n", 517, 3, 2, 800, 480, 3, 24, 20, 30},
      {"", "ORBIT\n", "ZUKA\n", "480x272\n", 517, 1, 3, 480, 272, 2, 14, 12, 16},
      {nullptr, nullptr, nullptr, nullptr, 517, 0, 0, 320, 240, 1, 14, 12, 16},
      {"010\n", "SLA\n", "TUV\n", "800*480", 8, 0, 0, 800, 480, 3, 24, 20, 30},
      {"42", "slat\n", "VESTRIM\n", "x", 42, 0, 0, 320, 240, 1, 14, 12, 16},
  };
  // Each case writes the four board files afresh, and a null field leaves its file missing. The
  // table shows 0x12 read as hex (18) and 010 as octal (8), 517 for zero, empty or missing, and
  // family and platform names matched whole and in upper case, anything else giving 0.
  const char* files[] = {"system_rev", "platform_family", "platform", "lcd_size"};
  for (const Case& c : cases) {
    const char* values[] = {c.rev, c.family, c.platform, c.size};
    for (int i = 0; i < 4; ++i) {
      const std::string path = std::string("/sys/devices/system/board/") + files[i];
      pxtest::RemoveAll(path);
      if (values[i] != nullptr) pxtest::WriteFile(path, values[i]);
    }
    // A fresh object per case, since Init reads the board files and sets the globals checked
    // below.
    CTollgate tollgate;
    ASSERT_EQ(0, tollgate.Init());
    EXPECT_EQ(c.board, gBoardID) << c.rev;
    EXPECT_EQ(c.fam, gPlatformFamily) << c.family;
    EXPECT_EQ(c.plat, gPlatform) << c.platform;
    // An unlisted size such as 320x200 comes out 800 x 480, while a missing file or a bare 'x'
    // falls to 320 x 240.
    EXPECT_EQ(c.width, gWidth);
    EXPECT_EQ(c.height, gHeight);
    EXPECT_EQ(c.screenClass, gScreenSize);
    // Screen classes 3 and 4 take font sizes 24/20/30, classes 1 and 2 take 14/12/16.
    EXPECT_EQ(c.font, kFontSize);
    EXPECT_EQ(c.font, kFontSize_Medium);
    EXPECT_EQ(c.small, kFontSize_Small);
    EXPECT_EQ(c.large, kFontSize_Large);
    EXPECT_EQ(0, gBMA222);
  }
}

TEST_F(TollgateDispatcher, InitFailuresEndTheProgram) {
  // Without the system configuration Init returns 1 and draws its error in red.
  pxtest::RemoveAll("/PX/Base/Tollgate/rsrc/TollgateConfig.txt");
  {
    CTollgate tollgate;
    Host::ClearFontDraws();
    EXPECT_EQ(1, tollgate.Init());
    EXPECT_TRUE(Drew("Error! Unable to read system configuration file\n", 0xffff0000));
  }
  // With handle creation made to fail, Init still returns 1 and leaves displayHandle null.
  Host::FailCreateHandle(1);
  CTollgate tollgate;
  EXPECT_EQ(1, tollgate.Init());  // no layer: nothing is drawn, nothing crashes
  EXPECT_EQ(nullptr, tollgate.displayHandle());
}

TEST_F(TollgateDispatcher, MenuLayoutsLeaveOutRowsAndPackTheRest) {
  // 'ORB' is no known family name, so Init sets family 0, whose menu uses the A/B layout.
  pxtest::WriteFile("/sys/devices/system/board/platform_family", "ORB\n");
  CTollgate tollgate;
  ASSERT_EQ(0, tollgate.Init());
  // Swapped after Init, so only the menu sees them: the kernel command line now names mmcblk and
  // the mfgmode check exits with status 1.
  InstallFake("cat /proc/cmdline | grep -c mmcblk", [](const std::string&) { return 0; });  // SD boot
  InstallFake("ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x",
              [](const std::string&) { return ExitStatus(1); });
  Host::ClearFontDraws();
  tollgate.DisplayMainMenu();
  auto draws = Host::FontDraws();
  ASSERT_EQ(1u + 10u + 1u, draws.size());  // banner, ten entries, the turn-off line
  EXPECT_EQ(0, draws[0].y);
  // h, the row height, is the step between the first two entries; every y is a multiple of it, so
  // entry 5 lies at 5 x h and the turn-off line at 13 x h.
  const int h = draws[2].y - draws[1].y;
  EXPECT_EQ("<Up>......................................Button Test", draws[1].text);
  EXPECT_EQ(h, draws[1].y);  // A/B layout from row 1
  EXPECT_EQ("<A + Left>...........................Validate Base", draws[5].text);
  EXPECT_EQ(5 * h, draws[5].y);  // GPIO and backlight rows left out: packed
  EXPECT_EQ("Press <Vol-Up + Vol-Down> to TURN OFF", draws[11].text);
  EXPECT_EQ(13 * h, draws[11].y);
  EXPECT_EQ(0xff44cc00u, draws[11].color);
  // Key-name layout on a SLAT board: from row 2, the GPIO row kept despite the SD boot.
  gPlatformFamily = 2;
  Host::ClearFontDraws();
  tollgate.DisplayMainMenu();
  draws = Host::FontDraws();
  // Family 2 draws eleven entries from row 2 and moves the turn-off line to row 14.
  ASSERT_EQ(1u + 11u + 1u, draws.size());
  EXPECT_EQ("<Up>............................................................Button Test", draws[1].text);
  EXPECT_EQ(2 * h, draws[1].y);
  EXPECT_EQ("<Vol-Up + Up>................................GPIO, Cartridge Tests", draws[5].text);
  EXPECT_EQ(14 * h, draws[12].y);
}

TEST_F(TollgateDispatcher, ValidationResultScreenTakesOnlyHomeMenuAndPowerOff) {
  CTollgate tollgate;
  ASSERT_EQ(0, tollgate.Init());
  // With the script's non-zero status the screen shows FAILED and this file's text cut to its
  // first 44 characters, both in red.
  pxtest::WriteFile("/tmp/ValidateNANDResult", "NAND OK: 128 blocks, 0 bad, checked in full detail\n");
  mValidateStatus = ExitStatus(3);
  Host::ClearFontDraws();
  tollgate.ProcessButtonEvent(0x8008);  // Vol-Up + Left works on an A/B board too
  EXPECT_TRUE(Drew("          Starting Base Validation", 0xffffffff));
  EXPECT_TRUE(Drew("      FAILED", 0xffff0000));
  EXPECT_TRUE(Drew("NAND OK: 128 blocks, 0 bad, checked in full ", 0xffff0000));  // 44 characters
  EXPECT_TRUE(Drew("Press <Home> to return to MAIN MENU", 0xff00ff00));
  Host::ClearFontDraws();
  pxos::commands::ClearRecorded();
  // On the result screen these keys, validation's 0x18 among them, neither draw nor run any
  // command.
  for (unsigned long keys : {0x1ul, 0x18ul, 0x4ul, 0x4001ul}) tollgate.ProcessButtonEvent(keys);
  EXPECT_TRUE(Host::FontDraws().empty());
  EXPECT_TRUE(pxos::commands::Recorded().empty());
  // Vol-Up + Vol-Down: white, then sync and poweroff; a failing sync stops before the poweroff.
  pxos::device::FailCommand("sync", 1);
  tollgate.ProcessButtonEvent(0xc000);
  EXPECT_EQ(std::vector<std::string>{"sync"}, pxos::commands::Recorded());
  EXPECT_FALSE(pxos::device::PoweredOff());
  pxos::commands::ClearRecorded();
  tollgate.ProcessButtonEvent(0xc000);
  EXPECT_EQ((std::vector<std::string>{"sync", "poweroff"}), pxos::commands::Recorded());
  EXPECT_TRUE(pxos::device::PoweredOff());
  EXPECT_EQ(0xffffffffu, Host::SurfaceImage(tollgate.displayHandle()).pixels.at(0));
  EXPECT_TRUE(Host::FontDraws().empty());
  // This key leaves the result screen and redraws the main menu.
  tollgate.ProcessButtonEvent(0x10000);
  EXPECT_FALSE(Host::FontDraws().empty());  // the menu again
  Host::ClearFontDraws();
  tollgate.ProcessButtonEvent(0x7);  // the menu takes keys again; three keys are no row
  EXPECT_TRUE(Host::FontDraws().empty());
  // Menu leaves the result screen too.
  tollgate.ProcessButtonEvent(0x18);
  Host::ClearFontDraws();
  tollgate.ProcessButtonEvent(0x4);
  EXPECT_TRUE(Host::FontDraws().empty());
  tollgate.ProcessButtonEvent(0x100);
  EXPECT_TRUE(Drew("<Up>......................................Button Test", 0xffffffff));
}

// The rows this program runs so far, by what they leave in the command record: each key name
// of a row on both layouts, its condition, and combinations that match no row.
TEST_F(TollgateDispatcher, DispatchTable) {
  // Family and gVestrimaCIP are set after Init, which sets the family from the board files; the
  // first recorded command tells which row ran. With gVestrimaCIP 1 the validation keys run
  // nothing.
  struct Case {
    unsigned long keys;
    int family;
    int cip;
    const char* command;  // the first command the combination runs; null: nothing
  } cases[] = {
      {0x18, 1, 0, "/PX/Base/Tollgate/ValidateBase.sh"},
      {0x8008, 1, 0, "/PX/Base/Tollgate/ValidateBase.sh"},
      {0x18, 2, 0, "/PX/Base/Tollgate/ValidateBase.sh"},
      {0x8008, 3, 0, "/PX/Base/Tollgate/ValidateBase.sh"},
      {0x18, 1, 1, nullptr},
      {0x100, 1, 0, "pxd-ctrl get volume"},
      {0x10000, 2, 0, "pxd-ctrl get volume"},
      {0xc000, 1, 0, "sync"},
      {0x8009, 1, 0, nullptr},
      {0x3, 1, 0, nullptr},
      {0x4000, 1, 0, nullptr},
      {0x10100, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    CTollgate tollgate;
    ASSERT_EQ(0, tollgate.Init());
    gPlatformFamily = c.family;
    gVestrimaCIP = c.cip;
    pxos::commands::ClearRecorded();
    tollgate.ProcessButtonEvent(c.keys);
    const auto lines = pxos::commands::Recorded();
    if (c.command == nullptr) {
      EXPECT_TRUE(lines.empty()) << std::hex << c.keys;
    } else {
      ASSERT_FALSE(lines.empty()) << std::hex << c.keys;
      EXPECT_EQ(c.command, lines[0]) << std::hex << c.keys;
    }
  }
  // gVestrimaCIP is a global, so it goes back to 0 for the tests that follow.
  gVestrimaCIP = 0;
}

// The program's folder reaches the shell as one word, whatever its name holds.
TEST_F(TollgateDispatcher, AProgramFolderWithShellPunctuationStaysOneWord) {
  CTollgate tollgate;
  ASSERT_EQ(0, tollgate.Init());
  // /proc/self/exe under the test root becomes a link into a folder whose name holds a space and
  // semicolons; the script path is that folder plus ValidateBase.sh, so '/PX/Base/Toll
  // Gate;reboot;/Tollgate' yields the single-quoted '/PX/Base/Toll Gate;reboot;/ValidateBase.sh'.
  const std::string link = pxtest::Host("/proc/self/exe");
  unlink(link.c_str());
  ASSERT_EQ(0, symlink("/PX/Base/Toll Gate;reboot;/Tollgate", link.c_str()));
  const std::string quoted = "'/PX/Base/Toll Gate;reboot;/ValidateBase.sh'";
  InstallFake(quoted, [](const std::string&) { return 0; });
  pxos::commands::ClearRecorded();
  tollgate.ProcessButtonEvent(0x18);
  const auto lines = pxos::commands::Recorded();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(quoted, lines[0]);
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}
