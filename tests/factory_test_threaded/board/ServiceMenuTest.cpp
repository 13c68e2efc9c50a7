// The service menu on the event thread: every combination under both boot devices and
// platforms, the two-second removal and its cancellation, the result line cut per family,
// the menu rows, and the board identity screen.
#include "TestScreen.h"

#include "Plovix/Tessel/KernelMPI.h"
#include "hwtests/board/ServiceMenu.h"

using namespace Plovix::Tessel;

namespace {
// Program folder prefix that the expected script commands and the DeleteMfg.sh fake are built
// from.
const char kFolder[] = "/PX/Base/Tollgate/";

using TollgateSpecialCommands = factorytest::TestScreen;
}  // namespace

// Left alone runs the scribo line; in the odd folder the one recorded command must be the OddWord
// of "/scribo" joined to " -m". The first Home leaves the result and the second the menu.
TEST_F(TollgateSpecialCommands, AnOddProgramFolderStaysOneWord) {
  Board(2, 1);
  InOddFolder();
  Chord({kButtonLeft}, 10);
  Press(kButtonHome, 3000);
  Press(kButtonHome, 3100);
  CSpecialCommands menu(mHandle, &debounce_);
  EXPECT_EQ(0, menu.Activate());
  EXPECT_EQ(1, Count(OddWord("/scribo") + " -m"));
}

// Each case holds its keys from Now()+10 and then presses Home twice. A case with an empty command
// passes only when nothing at all was recorded; otherwise its command must appear exactly once.
TEST_F(TollgateSpecialCommands, CombinationsUnderBootDeviceAndPlatform) {
  const std::string folder = kFolder;
  const struct {
    std::vector<unsigned long> keys;  // held in this order
    int sdBoot, platform;
    std::string command;  // the one that must run; "" none
  } cases[] = {
      {{kButtonUp}, 0, 0, folder + "mkMfgCartSD.sh"},
      {{kButtonUp}, 1, 0, ""},
      {{kButtonVolumeUp, kButtonUp}, 1, 0, folder + "ResetUnit.sh"},
      {{kButtonA, kButtonUp}, 0, 0, folder + "ResetUnit.sh"},
      {{kButtonVolumeUp, kButtonDown}, 0, 0, folder + "DisableMfg.sh"},
      {{kButtonA, kButtonDown}, 1, 0, ""},
      {{kButtonVolumeUp, kButtonLeft}, 1, 0, folder + "FlashSPIBoot.sh"},
      {{kButtonA, kButtonLeft}, 0, 0, ""},
      {{kButtonRight}, 1, 3, "dmesg | fgrep mac= > /tmp/TestWiFiResult"},
      {{kButtonLeft}, 0, 0, "/PX/Base/Tollgate/scribo -m"},
      {{kButtonDown}, 1, 0, "/PX/Base/Flash/bin/saplayer " + folder + "buttonTester.swf"},
      {{kButtonVolumeUp, kButtonRight}, 0, 0, "ts-rawtest"},
      {{kButtonA, kButtonRight}, 1, 3, "ts-rawtest-optical"},
      {{kButtonVolumeDown, kButtonUp}, 0, 3, "mfgdata get bid > /tmp/bid"},
      {{kButtonVolumeDown, kButtonUp}, 0, 0, ""},
      {{kButtonUp, kButtonDown, kButtonLeft}, 0, 0, folder + "mkMfgCartSD.sh"},  // Up acts alone; the rest hold on
  };
  // Board is set once for the whole table, while gSD_Boot and gPlatform are globals changed per
  // case, so they are reset after the loop.
  Board(2, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " sd " + std::to_string(c.sdBoot) + " platform " + std::to_string(c.platform));
    gSD_Boot = c.sdBoot;
    gPlatform = c.platform;
    // Cleared per case so the empty-command check and Count see only this case's recording.
    pxos::commands::ClearRecorded();
    const uint64_t at = Now() + 10;
    Chord(c.keys, at);
    Press(kButtonHome, at + 3000);  // leaves a result or the board id screen
    Press(kButtonHome, at + 3100);  // then the menu
    CSpecialCommands menu(mHandle, &debounce_);
    EXPECT_EQ(0, menu.Activate());
    mKernel.TaskSleep(5000);  // what the menu left unread goes before the next case
    // For example, Up with sd 0 and platform 0 runs mkMfgCartSD.sh, the same key with sd 1 runs
    // nothing, and Vol-Down + Up runs the bid read only on platform 3.
    if (c.command.empty()) {
      EXPECT_TRUE(pxos::commands::Recorded().empty());
    } else {
      EXPECT_EQ(1, Count(c.command));
    }
  }
  // Restores the globals so later tests start from sd 0 and platform 0.
  gSD_Boot = 0;
  gPlatform = 0;
  // No key starts the accelerometer title; called, it starts it in the background.
  pxos::commands::InstallFake("AppManager ", [](const std::string&) { return 0; });
  CSpecialCommands menu(mHandle, &debounce_);
  Press(kButtonHome, Now() + 10);
  menu.Activate();
  // Called straight after the menu has returned, which shows that the title runs without any key
  // path.
  menu.ExecAccelerometerTest();
  EXPECT_EQ(1, Count("AppManager /PX/Base/Tollgate/Accelerometer.so 0 &"));
  EXPECT_TRUE(Drew("          Starting Accelerometer Test"));
}

// The first hold pairs Vol-Up with the Menu bit and lets go after 1990 ms, which is short of the 2
// s needed. The second holds Vol-Up with Home from 5010 ms to 9000 ms, so exactly one removal must
// follow.
TEST_F(TollgateSpecialCommands, RemovalAfterTwoSecondsUnlessAnyButtonEventComesFirst) {
  Board(3, 3);
  std::vector<unsigned long> removals;
  // Records the virtual time of each run, so both the count and the moment of removal can be
  // checked.
  pxos::commands::InstallFake(std::string(kFolder) + "DeleteMfg.sh", [&](const std::string&) {
    removals.push_back(Now());
    return 0;
  });
  // Vol-Up held, then Home (the Menu bit on ZUK): released at 1990 ms, nothing; held past 2 s, removed.
  Host::InjectButton(kButtonVolumeUp, kButtonVolumeUp, Host::AtMSecs(10));
  Host::InjectButton(kButtonVolumeUp | kButtonMenu, kButtonMenu, Host::AtMSecs(20));
  Host::InjectButton(kButtonVolumeUp, kButtonMenu, Host::AtMSecs(20 + 1990));
  Host::InjectButton(0, kButtonVolumeUp, Host::AtMSecs(20 + 1995));
  Host::InjectButton(kButtonVolumeUp, kButtonVolumeUp, Host::AtMSecs(5000));
  Host::InjectButton(kButtonVolumeUp | kButtonHome, kButtonHome, Host::AtMSecs(5010));
  Host::InjectButton(0, kButtonVolumeUp | kButtonHome, Host::AtMSecs(9000));
  Press(kButtonHome, 9500);  // leaves the result
  Press(kButtonHome, 9600);
  CSpecialCommands menu(mHandle, &debounce_);
  EXPECT_EQ(0, menu.Activate());
  ASSERT_EQ(1u, removals.size());
  // Worked bounds: Home is down at 5010, plus 2000 ms of holding, plus the banner's 1000 ms, puts
  // the removal after 8010 and no later than 8020.
  EXPECT_GT(removals[0], 5010u + 2000u + 1000u);  // past 2 s, then the banner's second
  EXPECT_LE(removals[0], 5010u + 2010u + 1000u);
  EXPECT_TRUE(Drew("          Deleting Toll Gate"));
}

// A 70-character result is cut to 59 characters for family 3 and to 39 for families 1 and 2. The
// verdict follows only the tool's exit code, and with no result file nothing is drawn on the line.
TEST_F(TollgateSpecialCommands, ResultLineIsCutPerFamilyAndTheVerdictComesFromTheStatus) {
  const std::string line(70, 'x');
  const struct {
    int family, code;
    bool withFile;
    size_t shown;  // characters of line 8; 0 none
  } cases[] = {{3, 0, true, 59}, {1, 0, true, 39}, {2, 1, true, 39}, {1, 1, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("family " + std::to_string(c.family));
    Board(2, c.family);
    pxtest::RemoveAll("/tmp/ResetUnitResult");
    pxos::factory::SetTool("ResetUnit.sh", c.code, c.withFile ? line : "");
    Chord({kButtonA, kButtonUp}, 10);
    Press(kButtonHome, 3000);
    Press(kButtonHome, 3100);
    CSpecialCommands menu(mHandle, &debounce_);
    menu.Activate();
    EXPECT_EQ(c.code == 0, Drew("TEST PASSED"));
    EXPECT_EQ(c.code != 0, Drew("TEST FAILED"));
    if (c.shown != 0) { EXPECT_TRUE(Drew(line.substr(0, c.shown))); }
    // Checking that one more character is not drawn proves the cut is exact; with shown 0 even a
    // single "x" must be missing.
    EXPECT_FALSE(Drew(line.substr(0, c.shown + 1)));
    EXPECT_TRUE(Drew("Press <Home> to return to PREVIOUS MENU"));
    // Run per case so each pass starts from a fresh fixture and a new Board.
    TearDown();
  }
}

// RowsOf turns a text's draw positions into rows at the current line height. A row must be drawn
// exactly once at the given index, or not at all when -1.
TEST_F(TollgateSpecialCommands, MenuRowsPerLayoutBootDeviceAndClass) {
  const struct {
    int screenClass, family, platform, sdBoot;
    std::vector<std::pair<const char*, int>> rows;  // -1: not drawn
  } cases[] = {
      {3,
       3,
       3,
       0,
       {{"<Vol-up + Up>       Reset Unit", 2},
        {"<Vol-up + Home>   Remove the Tollgate (hold btns for 2+ sec)", 4},
        {"<Right>                  WiFi Test", 8},
        {"<Vol-Down + Up>   Set Screen Size (BoardID)", 10},
        {"<Vol-up + Left>     Program SPI boot for Zuk beta", -1}}},
      {1,
       1,
       0,
       0,
       {{"<A + Home>          Remove the Tollgate", 4},
        {"                              (hold btns for 2+ sec)", 5},
        {"<Up>                     Make a Toll Gate Cart", 6},
        {"                               (Mr. Scribo)", 9},
        {"<Vol-up + Right>    Touch Screen Raw Test", 11},
        {"Press <Home> to return to MAIN MENU", 13}}},
      {1,
       1,
       0,
       1,
       {{"<A + Up>              Reset Unit", 3},
        {"<Up>                     Make a Toll Gate Cart", -1},
        {"<Left>                    Line Drawing Test", 5},
        {"                               (Mr. Scribo)", 6},
        {"<Vol-up + Right>    Touch Screen Raw Test", 8}}},
      {2,
       2,
       0,
       1,
       {{"<Vol-up + Left>     Program SPI boot for Zuk beta", 2},
        {"<Down>                 Button Sensitivity Test", 4},
        {"<Vol-Down + Up>   Set Screen Size (BoardID)", -1},
        {"Press <Home> to return to MAIN MENU", 14}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("class " + std::to_string(c.screenClass) + " sd " + std::to_string(c.sdBoot));
    // The screen class, family and platform set here pick the layout, and gSD_Boot adds the
    // boot-device choice. For example, class 1 with sd 1 drops the cart row and moves "(Mr.
    // Scribo)" from row 9 to row 6.
    Board(c.screenClass, c.family, c.platform);
    gSD_Boot = c.sdBoot;
    Press(kButtonHome, 10);
    CSpecialCommands menu(mHandle, &debounce_);
    menu.Activate();
    for (const auto& row : c.rows) {
      const std::vector<int> rows = RowsOf(row.first, LineHeight());
      if (row.second < 0) {
        EXPECT_TRUE(rows.empty()) << row.first;
      } else {
        ASSERT_EQ(1u, rows.size()) << row.first;
        EXPECT_EQ(row.second, rows[0]) << row.first;
      }
    }
    // Reset each pass because gSD_Boot outlives the menu object.
    gSD_Boot = 0;
    TearDown();
  }
}

// The stored bid starts at 801. Up, Down, Left and Right store 800 through 803 in that order,
// while Up together with Left stores nothing. Each key is pressed 100 ms after the previous one
// and released 5 ms later.
TEST_F(TollgateSpecialCommands, BoardIdentityKeysStoreTheFourValuesAndLeavingMutes) {
  Board(3, 3, 3);
  pxos::factory::SetMfgDataValue("bid", "801");
  uint64_t at = 10;
  Chord({kButtonVolumeDown, kButtonUp}, at);
  for (unsigned long key : {kButtonUp, kButtonDown, kButtonLeft, kButtonRight, kButtonUp | kButtonLeft}) {
    at += 100;
    Host::InjectButton(key, key, Host::AtMSecs(at));
    Host::InjectButton(0, key, Host::AtMSecs(at + 5));
  }
  Press(kButtonHome, at + 100);  // leaves the board id screen
  Press(kButtonHome, at + 200);  // and the menu
  CSpecialCommands menu(mHandle, &debounce_);
  menu.Activate();
  std::vector<std::string> sets;
  for (const std::string& l : pxos::commands::Recorded())
    if (l.compare(0, 11, "mfgdata set") == 0) sets.push_back(l);
  EXPECT_EQ((std::vector<std::string>{"mfgdata set bid 800\n", "mfgdata set bid 801\n", "mfgdata set bid 802\n",
                                      "mfgdata set bid 803\n"}),
            sets);
  // Five reads: one on entry and one after each of the four stores.
  EXPECT_EQ(5, Count("mfgdata get bid > /tmp/bid"));  // on entry and after each store; 0x9 stores nothing
  for (const char* shown : {"Current BID: 801\n", "Current BID: 800\n", "Current BID: 803\n"})
    EXPECT_TRUE(Drew(shown)) << shown;
  // 802 is shown exactly once, on row 2, while 801, 800 and 803 only need to have been drawn
  // somewhere.
  EXPECT_EQ(std::vector<int>{2}, RowsOf("Current BID: 802\n", LineHeight()));
  // Leaving the identity screen mutes once.
  EXPECT_EQ(1, Count("pxd-ctrl set volume 0"));
  EXPECT_TRUE(Drew("<Right>       800x480   Zuk Beta      (BID=0x323/803)"));
}
