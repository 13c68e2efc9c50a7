// How a run ends through system events and timers: power-off, critical battery, inactivity,
// charging, USB and a pulled cartridge give Run's results; a cartridge restart request and the
// power-off timer end the process itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "DaemonServer.h"
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/CartridgeMPI.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/CartridgeControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/KernelControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"
#include "WaitUntil.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* ExitManager() { return CAppManager::Instance(); }
unsigned long ExitNow() { return CKernelMPI().GetElapsedTimeAsMSecs(); }

// The main title sends one power event at its second update.
int RunWithPowerEvent(tPowerState state) {
  probe::SetScript([state](const std::string& name, int update) {
    if (name == MainSwf() && update == 2) {
      Host::InjectPower(state);
      Host::WaitEventsIdle();
    }
  });
  return RunManager({"launcher"});
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::string CartTitle() { return CSystemData::Instance()->GetCartPath().raw() + "Game/Title.so"; }

// Idle until the inactivity power-off: Run gives 0 after the power-down screen.
int RunIdle() {
  probe::SetScript(nullptr);
  return RunManager({"launcher"});
}
}  // namespace

TEST(ManagerExit, PowerOffReturnsZero) {
  InstallDevice();
  EXPECT_EQ(0, RunWithPowerEvent(kPowerShutdown));
  EXPECT_EQ(2, ExitManager()->mLogOutCause);
  EXPECT_FALSE(ExitManager()->mRestart);
  EXPECT_TRUE(ExitManager()->mShuttingDown);
  EXPECT_TRUE(Contains(CallsOf(MainSwf()), "Exit"));
}

// A critically low battery drops the titles without Exit.
TEST(ManagerExit, CriticalBatteryReturnsZeroWithoutExit) {
  InstallDevice();
  EXPECT_EQ(0, RunWithPowerEvent(kPowerCritical));
  EXPECT_EQ(4, ExitManager()->mLogOutCause);
  EXPECT_FALSE(ExitManager()->mDisplaySaveScreen);
  EXPECT_FALSE(Contains(CallsOf(MainSwf()), "Exit"));
}

// Charging: the picture stays until the charger changes to the rechargeable battery; then the
// manager restarts.
TEST(ManagerExit, ChargingReturnsOne) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name == MainSwf() && update == 2) {
      Host::InjectPower(kPowerCharging);
      Host::WaitEventsIdle();
      Host::InjectPower(kPowerRechargeable, Host::AtMSecs(ExitNow() + 3000));
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(5, ExitManager()->mLogOutCause);
  EXPECT_TRUE(ExitManager()->mRestart);
  EXPECT_FALSE(ExitManager()->mShuttingDown);
  EXPECT_GE(ExitNow(), 3000u);
}

// A charging event with "/flags/nocharger" is dropped.
TEST(ManagerExit, NoChargerFlagDropsCharging) {
  InstallDevice();
  pxtest::WriteFile("/flags/nocharger", "");
  probe::SetScript([](const std::string& name, int update) {
    if (name != MainSwf()) return;
    if (update == 2) {
      Host::InjectPower(kPowerCharging);
      Host::WaitEventsIdle();
    }
    if (update == 4) ExitManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_FALSE(ExitManager()->mBatteryChargingDetected);
  EXPECT_EQ(1, ExitManager()->mLogOutCause);
}

// A USB connection brings up the USB screen over everything; it ends the run for a restart.
TEST(ManagerExit, UsbConnectionReturnsOne) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name == MainSwf() && update == 2) {
      Host::InjectUSB(kUSBDeviceConnected, 0x2);
      Host::WaitEventsIdle();
      Host::InjectUSB(kUSBDeviceConnected | kUSBDeviceFWReset, 0x2, Host::AtMSecs(ExitNow() + 500));
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(6, ExitManager()->mLogOutCause);
  EXPECT_EQ(1, ExitManager()->mUsbScreenShown);
  EXPECT_TRUE(ExitManager()->mPaused);
  EXPECT_FALSE(ExitManager()->GetPausable());
  EXPECT_TRUE(Contains(CallsOf(MainSwf()), "Exit"));
}

// A cartridge pulled during a cartridge title: sound held, titles left, Run gives 42.
TEST(ManagerExit, CartridgePulledDuringACartridgeTitleReturns42) {
  InstallDevice();
  InstallModule(CartTitle());
  probe::SetScript([](const std::string& name, int update) {
    if (name == "title" && update == 1) {
      EXPECT_TRUE(ExitManager()->mCartridgeTitleRunning);
      Host::InjectCartridge(kCartridgeRemoved);
      Host::WaitEventsIdle();
    }
  });
  EXPECT_EQ(42, RunManager({"launcher", CartTitle().c_str(), "0"}));
  EXPECT_EQ(5, ExitManager()->mLogOutCause);
  EXPECT_TRUE(Host::AudioSystemPaused());
  EXPECT_TRUE(Contains(CallsOf("title"), "Exit"));
  EXPECT_EQ(0, ExitManager()->mCartridgeState);
}

// The pull while the main loop already works on a push: the pending title is dropped, nothing
// is entered, and the run restarts all the same.
TEST(ManagerExit, CartridgePulledWhileAPushIsUnderWay) {
  InstallDevice();
  InstallModule(CartTitle());
  probe::SetScript([](const std::string& name, int update) {
    if (name == "title" && update == 1) ExitManager()->PushApp(Title("A"), const_cast<char*>("A"));
  });
  probe::SetSuspendHook([](const std::string& name) {
    if (name != "title") return;
    Host::InjectCartridge(kCartridgeRemoved);
    Host::WaitEventsIdle();
  });
  Host::ClearCapturedDebug();
  EXPECT_EQ(42, RunManager({"launcher", CartTitle().c_str(), "0"}));
  EXPECT_EQ((std::vector<std::string>{"Create", "Dtor"}), CallsOf("A"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("PushEnterApp: no pending title, nothing entered\n"));
  probe::SetSuspendHook(nullptr);
}

TEST(ManagerExitDeathTest, CartridgeRestartRequestExitsWith42) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallDevice();
        ExitManager();
        Host::InjectCartridge(kCartridgeRestart);
        Host::WaitEventsIdle();
        std::this_thread::sleep_for(pxtest::kHangCap);  // the event thread ends the process
      },
      testing::ExitedWithCode(42), "");
}

// 240000 ms without activity after the screen dimmed at 120000: "/tmp/shutdown", the power-down
// screen and one 12-second timer; Run gives 0.
TEST(ManagerExit, InactivityReturnsZero) {
  InstallDevice();
  DaemonServer daemon;
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, RunIdle());
  EXPECT_GE(ExitNow(), 240000u);
  EXPECT_LT(ExitNow(), 241000u);
  EXPECT_TRUE(pxtest::Exists("/tmp/shutdown"));
  EXPECT_EQ(3, ExitManager()->mLogOutCause);
  EXPECT_EQ(1, Host::TimersStarted());
  EXPECT_EQ(1, Host::TimersCreated());
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("System shutting down due to inactivity after 240000 [ms] ! \n"));
  EXPECT_EQ(std::vector<uint32_t>{0}, daemon.Values(DaemonServer::kSetBrightness));
}

// The power-off timer ends the process with 0 twelve seconds later, whatever the power-down
// screen does; exactly one timer runs.
TEST(ManagerExitDeathTest, PowerOffTimerExitsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallDevice();
        if (RunIdle() != 0 || Host::TimersStarted() != 1) _exit(3);
        CKernelMPI().TaskSleep(11000);
        Host::SettleTimers();
        if (Host::TimersStarted() != 1) _exit(4);
        CKernelMPI().TaskSleep(1000);
        Host::SettleTimers();
        std::this_thread::sleep_for(pxtest::kHangCap);  // the timer ends the process
        _exit(5);
      },
      testing::ExitedWithCode(0), "");
}

// A power-off started elsewhere while the screen is dimmed and idle starts one timer, not one
// per update turn.
TEST(ManagerExit, OneTimerPerPowerOff) {
  InstallDevice();
  unsigned long shutAt = 0;
  probe::SetScript([&shutAt](const std::string& name, int) {
    if (name != MainSwf()) return;
    if (shutAt == 0 && ExitNow() >= 130000) {
      shutAt = ExitNow();
      ExitManager()->mShuttingDown = true;  // the title handles a power-off itself
    }
    if (shutAt != 0 && ExitNow() >= shutAt + 1000)
      ExitManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(1, Host::TimersStarted());
}
