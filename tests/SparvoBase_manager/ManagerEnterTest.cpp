// Entering titles through Run: the compatibility entry and "GameInfo.json" flags of a module
// title alone on the stack (and of no other), the pacing its "Throttle" sets, and the legacy
// save data restored through its sentinel.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/KernelMPI.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* EnterManager() { return CAppManager::Instance(); }
void ShutDownAfterEnter() { EnterManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown}); }

// What a title saw of its settings while it ran.
struct Seen {
  uint32_t throttle = 0;
  unsigned long touchRate = 0;
  bool oglFlag = false;
  bool blackListed = false;
};
Seen Look() {
  return Seen{EnterManager()->mThrottleMs, Host::TouchRate(), pxtest::Exists("/tmp/ogl_8888to8888"),
              CSystemData::Instance()->GetEarlyPreKBlackListed()};
}

void TuvaWithCompatibility() {
  Host::SetPlatformName("TUVA");
  InstallJson("compatibility.json", Downloads() + "HOV2-0x00210008-200000/TuvaCompatibility.json");
  InstallDevice();
  EnterManager()->mUsbConnectPending = false;  // this platform's critical-folder list is not on the device image
}
}  // namespace

// A module title started alone gets every key of its entry; its turns take 33 ms on average.
TEST(ManagerEnter, CompatibilityEntryOfTheOnlyTitle) {
  TuvaWithCompatibility();
  pxtest::WriteFile(Programs() + "A/meta.inf", "ProductID=0xA001\n");
  Seen seen;
  std::vector<unsigned long> at;
  probe::SetScript([&](const std::string&, int update) {
    if (update == 1) seen = Look();
    at.push_back(CKernelMPI().GetElapsedTimeAsMSecs());
    if (update == 40) ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "0"}));
  EXPECT_EQ(33u, seen.throttle);
  EXPECT_EQ(100u, seen.touchRate);
  EXPECT_TRUE(seen.oglFlag);
  EXPECT_TRUE(seen.blackListed);
  ASSERT_EQ(40u, at.size());
  EXPECT_NEAR(33.0, (at[39] - at[9]) / 30.0, 1.0);
}

// The main title, and any title pushed over another, get no entry even when there is one.
TEST(ManagerEnter, NoCompatibilityEntryForTheMainTitleOrASecondTitle) {
  TuvaWithCompatibility();
  pxtest::WriteFile(Base() + "TUVA/meta.inf", "ProductID=0xA001\n");
  pxtest::WriteFile(Programs() + "A/meta.inf", "ProductID=0xA001\n");
  std::vector<Seen> seen;
  probe::SetScript([&](const std::string& name, int update) {
    if (update != 1) return;
    seen.push_back(Look());
    if (name != "A") EnterManager()->PushApp(Title("A"), const_cast<char*>("A"));
    if (name == "A") ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  ASSERT_EQ(2u, seen.size());
  for (const Seen& s : seen) {
    EXPECT_EQ(0u, s.throttle);
    EXPECT_EQ(50u, s.touchRate);
    EXPECT_FALSE(s.oglFlag);
    EXPECT_FALSE(s.blackListed);
  }
}

// Values of the wrong kind are no settings; the title's own "GameInfo.json" still asks for the
// 32-bit textures.
TEST(ManagerEnter, BadEntryValuesAndTheGameInfoFlag) {
  TuvaWithCompatibility();
  pxtest::WriteFile(Programs() + "A/meta.inf", "ProductID=0xA003\n");
  InstallJson("gameinfo_ogl.json", Programs() + "A/GameInfo.json");
  Seen seen;
  probe::SetScript([&](const std::string&, int update) {
    if (update == 1) {
      seen = Look();
      ShutDownAfterEnter();
    }
  });
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "0"}));
  EXPECT_EQ(0u, seen.throttle);
  EXPECT_EQ(50u, seen.touchRate);
  EXPECT_TRUE(seen.oglFlag);
}

// Legacy save data of player 0 and of all players, for a title that did or did not leave
// cleanly last time, with or without a backup.
struct SaveCase {
  const char* name;
  bool staleSentinel;
  bool backup;
  const char* seenOnEntry;  // the save file the title finds
  const char* message;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class ManagerSaveData : public testing::TestWithParam<SaveCase> {};

TEST_P(ManagerSaveData, RestoredOnEntryAndBackedUpOnExit) {
  const SaveCase& c = GetParam();
  InstallDevice();
  CSystemData* system = CSystemData::Instance();
  system->SetKobiLegacyFlag(true);
  InstallModule(Title("Legacy"));
  // The game id is the title's folder name.
  const std::string data = "/PX/Bulk/Data/Local/0/Legacy/", backup = "/PX/Bulk/Data/Local/0/Backup/Legacy/";
  const std::string allData = "/PX/Bulk/Data/Local/All/Legacy/";
  const std::string allBackup = "/PX/Bulk/Data/Local/All/Backup/Legacy/";
  for (const std::string& folder : {data, allData}) {
    pxtest::WriteFile(folder + "save.dat", "latest");
    if (c.staleSentinel) pxtest::WriteFile(folder + "sentinel", "\1\2\3\4");
  }
  if (c.backup) {
    pxtest::WriteFile(backup + "save.dat", "backed-up");
    pxtest::WriteFile(allBackup + "save.dat", "backed-up");
  }
  std::string seen, allSeen, sentinel;
  probe::SetScript([&](const std::string&, int update) {
    if (update != 1) return;
    seen = pxtest::ReadFile(data + "save.dat");
    allSeen = pxtest::ReadFile(allData + "save.dat");
    sentinel = pxtest::ReadFile(data + "sentinel");
    pxtest::WriteFile(data + "save.dat", "played");
    pxtest::WriteFile(allData + "save.dat", "played");
    EnterManager()->PopApp();
  });
  Host::ClearCapturedDebug();
  EXPECT_EQ(42, RunManager({"launcher", "Legacy/Title.so", "0"}));  // left empty: the start limit restarts
  EXPECT_EQ(c.seenOnEntry, seen);
  EXPECT_EQ(c.seenOnEntry, allSeen);
  EXPECT_EQ(std::string(4, '\0'), sentinel);
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find(std::string(c.message) + data)) << c.message;
  // A clean exit: no sentinel, the data backed up.
  EXPECT_FALSE(pxtest::Exists(data + "sentinel"));
  EXPECT_FALSE(pxtest::Exists(allData + "sentinel"));
  EXPECT_EQ("played", pxtest::ReadFile(backup + "save.dat"));
  EXPECT_EQ("played", pxtest::ReadFile(allBackup + "save.dat"));
  EXPECT_FALSE(pxtest::Exists(backup + "sentinel"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("ExitPopUnloadApp: backup " + data + " --> " + backup));
}

INSTANTIATE_TEST_SUITE_P(Cases, ManagerSaveData,
                         testing::Values(SaveCase{"Clean", false, true, "latest", "PushEnterApp: restore? "},
                                         SaveCase{"StaleWithBackup", true, true, "backed-up", "Sentinel restored "},
                                         // The only copy of the data is kept.
                                         SaveCase{"StaleWithoutBackup", true, false, "latest", "Sentinel destroyed "}),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// The guest keeps no legacy save data.
TEST(ManagerEnter, NoSaveDataForTheGuest) {
  InstallDevice();
  CSystemData::Instance()->SetKobiLegacyFlag(true);
  pxtest::WriteFile("/PX/Bulk/Data/Local/3/A/save.dat", "x");
  probe::SetScript([](const std::string&, int update) {
    if (update == 1) ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "3"}));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/3/A/sentinel"));
}

// A title path that steps up ("x/../") names the folder it means: the game id is that
// folder's name, and a stale sentinel after an unclean exit removes only the title's own save
// data, never the players' whole data folders.
TEST(ManagerEnter, ATitlePathThatStepsUpKeepsEveryPlayersData) {
  const std::string data = "/PX/Bulk/Data/";
  auto sentinels = [&data] {
    std::vector<std::string> found;
    const std::string root = pxtest::Host(data);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.path().filename() == "sentinel") found.push_back(data + e.path().string().substr(root.size()));
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  InstallDevice();
  CSystemData::Instance()->SetKobiLegacyFlag(true);
  InstallModule(Programs() + "Legacy/Title.so");
  pxtest::MakeDirs(Programs() + "Legacy/x");
  pxtest::WriteFile(data + "Local/2/precious.txt", "theirs");
  pxtest::WriteFile(data + "Local/1/mine.txt", "mine");
  std::vector<std::string> seen;
  // The first entry ends as a power loss does: no exit, no backup, the sentinels stay.
  probe::SetScript([&](const std::string&, int update) {
    if (update != 1) return;
    seen = sentinels();
    EnterManager()->mLogOutCause = 4;
    ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher", "Legacy/x/../Title.so", "1"}));
  EXPECT_EQ("Legacy", CSystemData::Instance()->GetCurrentGameID().raw());
  delete CAppManager::Instance();
  EXPECT_EQ((std::vector<std::string>{data + "Local/1/Legacy/sentinel", data + "Local/All/Legacy/sentinel"}), seen);
  EXPECT_EQ(seen, sentinels());

  // The next entry meets the stale sentinels.
  InstallDevice();
  probe::SetScript([](const std::string&, int update) {
    if (update == 1) ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher", "Legacy/x/../Title.so", "1"}));
  EXPECT_EQ("theirs", pxtest::ReadFile(data + "Local/2/precious.txt"));
  EXPECT_EQ("mine", pxtest::ReadFile(data + "Local/1/mine.txt"));
}

// Without a game id (a title path whose folder has no name) there is no legacy save data: the
// data folder would be the player's own, and its backup the folder of every title's backups.
TEST(ManagerEnter, NoSaveDataWithoutAGameId) {
  InstallDevice();
  CSystemData::Instance()->SetKobiLegacyFlag(true);
  InstallModule(Programs() + "Legacy/Title.so");
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/sentinel", std::string(4, '\0'));  // as a crash left it
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/mine.txt", "mine");
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/Backup/Other/save.dat", "other");
  probe::SetScript([](const std::string&, int update) {
    if (update == 1) ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher", "Legacy//Title.so", "1"}));
  EXPECT_EQ("", CSystemData::Instance()->GetCurrentGameID().raw());
  EXPECT_EQ("mine", pxtest::ReadFile("/PX/Bulk/Data/Local/1/mine.txt"));
  EXPECT_EQ("other", pxtest::ReadFile("/PX/Bulk/Data/Local/1/Backup/Other/save.dat"));
}

// The 32-bit texture flag a title asks for is never made through a link planted at its name.
TEST(ManagerEnter, TheTextureFlagDoesNotFollowALink) {
  InstallDevice();
  InstallJson("gameinfo_ogl.json", Programs() + "A/GameInfo.json");
  pxtest::WriteFile("/PX/Base/precious.txt", "keep me\n");
  pxtest::MakeDirs("/tmp");
  pxtest::RemoveAll("/tmp/ogl_8888to8888");
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/Base/precious.txt").c_str(), pxtest::Host("/tmp/ogl_8888to8888").c_str()));
  probe::SetScript([](const std::string&, int update) {
    if (update == 1) ShutDownAfterEnter();
  });
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "0"}));
  EXPECT_EQ("keep me\n", pxtest::ReadFile("/PX/Base/precious.txt"));
}
