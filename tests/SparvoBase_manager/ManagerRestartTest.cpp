// A title that is due for a cartridge patch or an external launch is not loaded: the manager
// restarts (Run gives 42) with the launch wrapper written and the clean-up marker for the
// start-up video.
#include <gtest/gtest.h>

#include "ManagerTestSupport.h"

using namespace mgrtest;

namespace {
CAppManager* RestartManager() { return CAppManager::Instance(); }

// The main title asks for the title at its first update; nothing else happens.
int RunAndRequest(const std::string& path) {
  probe::SetScript([path](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) RestartManager()->PushApp(path, const_cast<char*>("T"));
  });
  return RunManager({"launcher"});
}
}  // namespace

TEST(ManagerRestart, ExternalLaunch) {
  InstallDevice();
  const std::string title = Programs() + "X/Title.so";
  InstallModule(title);
  pxtest::WriteFile(Programs() + "X/meta.inf", "CleanLaunch=1\n");
  EXPECT_EQ(42, RunAndRequest(title));
  EXPECT_TRUE(CallsOf("T").empty());
  EXPECT_EQ(-1, IndexOf(Loaded(title)));
  EXPECT_TRUE(pxtest::Exists("/tmp/play_trans_clean"));
  EXPECT_FALSE(pxtest::Exists("/tmp/play_trans"));
  EXPECT_NE(std::string::npos, pxtest::ReadFile("/tmp/bam-wrapper").find("AppManager " + title + " "));
  EXPECT_EQ(1u + 2u, RestartManager()->mLaunchCount);  // log-in, then the external launch
  EXPECT_FALSE(RestartManager()->mRestartVideoClean);  // used up by the restart
}

TEST(ManagerRestart, CartridgePatch) {
  InstallDevice();
  const std::string cart = CSystemData::Instance()->GetCartPath().raw();
  const std::string title = cart + "Game/Title.so";
  InstallModule(title);
  pxtest::WriteFile(Base() + "lib/meta.inf", "Version=1.9\n");
  pxtest::WriteFile(cart + "lib/meta.inf", "Version=1.10\n");
  EXPECT_EQ(42, RunAndRequest(title));
  EXPECT_TRUE(CallsOf("T").empty());
  EXPECT_TRUE(pxtest::Exists("/tmp/play_trans_clean"));
  EXPECT_EQ("LD_LIBRARY_PATH=" + cart + "lib/:$LD_LIBRARY_PATH AppManager " + title + " -1\n",
            pxtest::ReadFile("/tmp/bam-wrapper"));
}

// An older patch than the system libraries is no reason to restart: the title loads.
TEST(ManagerRestart, OlderCartridgePatchLoadsTheTitle) {
  InstallDevice();
  const std::string cart = CSystemData::Instance()->GetCartPath().raw();
  InstallModule(cart + "Game/Title.so");
  pxtest::WriteFile(Base() + "lib/meta.inf", "Version=2\n");
  pxtest::WriteFile(cart + "lib/meta.inf", "Version=1\n");
  probe::SetScript([&](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) RestartManager()->PushApp(cart + "Game/Title.so", const_cast<char*>("T"));
    if (name == "T" && update == 1) {
      EXPECT_TRUE(RestartManager()->mCartridgeTitleRunning);  // a title under "/Cart"
      RestartManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_FALSE(pxtest::Exists("/tmp/bam-wrapper"));
}
