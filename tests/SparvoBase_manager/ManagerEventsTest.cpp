// System events: what Notify records from each event, the priority of the flags the main loop
// acts on (one branch per turn, nothing once shutting down), Home per platform, the pause key's
// debounce, pause over the low-battery screen, its pop on the next turn and the low-battery guard.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "BarTestSupport.h"
#include "DaemonServer.h"
#include "ManagerTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/CartridgeMPI.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* M() { return CAppManager::Instance(); }

void Request(int kind) { M()->SetNextTransition(CAppManager::Transition{kind}); }

unsigned long EventsNow() { return CKernelMPI().GetElapsedTimeAsMSecs(); }

// A key press as the event thread delivers it, waited for.
void PressNow(unsigned long mask) {
  Host::InjectButton(mask, mask);
  Host::WaitEventsIdle();
}

int CountDebug(const std::string& text) {
  int n = 0;
  for (const auto& line : Host::CapturedDebug()) n += line.text == text ? 1 : 0;
  return n;
}

// Where the first line with that text stands in the capture; -1 when absent.
int DebugIndex(const std::string& text, int from = 0) {
  const auto lines = Host::CapturedDebug();
  for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
    if (lines[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

struct Flag {
  const char* name;
  std::function<void(bool)> set;
  std::function<bool()> isSet;
};

std::vector<Flag> Flags() {
  return {
      {"power-off", [](bool v) { M()->mPowerShutdownOccurred = v; }, [] { return M()->mPowerShutdownOccurred.load(); }},
      {"charging", [](bool v) { M()->mBatteryChargingDetected = v; },
       [] { return M()->mBatteryChargingDetected.load(); }},
      {"usb", [](bool v) { M()->mUsbConnectPending = v; }, [] { return M()->mUsbConnectPending.load(); }},
      {"hot-plug", [](bool v) { M()->mHotPlugCheckPending = v; }, [] { return M()->mHotPlugCheckPending.load(); }},
      {"low battery", [](bool v) { M()->mLowBatteryEventOccurred = v; },
       [] { return M()->mLowBatteryEventOccurred.load(); }},
      {"pause", [](bool v) { M()->mPauseKeyPressed = v; }, [] { return M()->mPauseKeyPressed.load(); }},
      {"critical", [](bool v) { M()->mCriticalLowBatteryOccurred = v; },
       [] { return M()->mCriticalLowBatteryOccurred.load(); }},
      {"cartridge", [](bool v) { M()->mCartridgeState = v ? kCartridgeRemoved : 0; },
       [] { return M()->mCartridgeState == kCartridgeRemoved; }},
  };
}

void ResetEventState(const std::vector<Flag>& flags) {
  for (const Flag& f : flags) f.set(false);
  M()->mShuttingDown = false;
  M()->mUsbScreenShown = 0;
  M()->mLowBatteryReminderActive = false;
}
}  // namespace

// Each pair of flags in one turn: the higher one acts and is cleared, the lower one waits. The
// accessory check (with no accessory) clears its flag and lets the next branch act.
TEST(ManagerEvents, PriorityTable) {
  InstallDevice();
  int pairs = 0;
  probe::SetScript([&pairs](const std::string& name, int update) {
    if (name != MainSwf() || update != 1) return;
    const std::vector<Flag> flags = Flags();
    for (size_t hi = 0; hi < flags.size(); ++hi) {
      for (size_t lo = hi + 1; lo < flags.size(); ++lo) {
        SCOPED_TRACE(std::string(flags[hi].name) + " over " + flags[lo].name);
        ResetEventState(flags);
        flags[hi].set(true);
        flags[lo].set(true);
        M()->UpdateSynchronizedEvents();
        EXPECT_FALSE(flags[hi].isSet());
        EXPECT_EQ(hi != 3, flags[lo].isSet());
        ++pairs;
      }
    }
    // Once shutting down, nothing is acted on.
    ResetEventState(flags);
    M()->mShuttingDown = true;
    for (const Flag& f : flags) f.set(true);
    M()->UpdateSynchronizedEvents();
    for (const Flag& f : flags) EXPECT_TRUE(f.isSet()) << f.name;

    // The USB screen comes up once per manager; a later connection still asks for a restart
    // with the USB log-out cause.
    ResetEventState(flags);
    M()->mUsbScreenShown = 1;
    M()->mRestart = false;
    M()->mLogOutCause = 1;
    Request(CAppManager::kNone);
    M()->mUsbConnectPending = true;
    M()->UpdateSynchronizedEvents();
    EXPECT_TRUE(M()->mRestart);
    EXPECT_EQ(6, M()->mLogOutCause);
    EXPECT_EQ(CAppManager::kNone, M()->mNextTransition);

    ResetEventState(flags);
    Request(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(28, pairs);
}

// Power events set their flags; external, battery and rechargeable power end the low-battery
// guard at once.
TEST(ManagerEvents, PowerStates) {
  InstallDevice();
  struct Case {
    tPowerState state;
    int level;
    const char* text;
    std::atomic<bool> CAppManager::*flag;
    bool endsGuard;
    bool activity;
  };
  const Case cases[] = {
      {kPowerExternal, 4, "kPowerExternal event = user switched to external power\n", nullptr, true, false},
      {kPowerBattery, 4, "kPowerBattery event = user switched to battery power\n", nullptr, true, false},
      {kPowerLowBattery, 3, "kPowerLowBattery event\n", &CAppManager::mLowBatteryEventOccurred, false, false},
      {kPowerShutdown, 1, "setting mPowerShutdownOccurred = true\n", &CAppManager::mPowerShutdownOccurred, false,
       false},
      {kPowerCritical, 1, "mCriticalLowBatteryOccurred\n", &CAppManager::mCriticalLowBatteryOccurred, false, false},
      {kPowerRechargeable, 3, "kPowerRechargable event = user switched to rechargeable battery power\n", nullptr, true,
       true},
      {kPowerCharging, 3, "kPowerCharging event - temporary shutdown pending\n", &CAppManager::mBatteryChargingDetected,
       false, false},
  };
  CAppManager* m = M();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ResetEventState(Flags());
    m->mUserActivity = false;
    m->mLowBatteryReminderActive = true;
    m->mPowerShutdownOccurred = false;
    m->mLowBatteryEventOccurred = false;
    m->mCriticalLowBatteryOccurred = false;
    m->mBatteryChargingDetected = false;
    Host::ClearCapturedDebug();
    EXPECT_EQ(0, m->Notify(CPowerMessage(c.state)));
    if (c.flag != nullptr) { EXPECT_TRUE((m->*c.flag).load()); }
    EXPECT_EQ(!c.endsGuard, m->mLowBatteryReminderActive);
    EXPECT_EQ(c.activity, m->mUserActivity);
    const auto lines = Host::CapturedDebug();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(c.text, lines[0].text);
    EXPECT_EQ(c.level, lines[0].level);
  }
}

// A connection needs the second mask's bit 2 with the connected state, or its bit 4 with the
// connected or reset state; every USB event asks for the accessory check.
TEST(ManagerEvents, UsbConnectionRule) {
  InstallDevice();
  struct Case {
    unsigned long word0, word2;
    bool connect;
  };
  const Case cases[] = {
      {0x01, 0x2, true},  {0x10, 0x2, false}, {0x01, 0x4, true},  {0x10, 0x4, true},
      {0x02, 0x4, false}, {0x01, 0x0, false}, {0x11, 0x1, false}, {0x00, 0x6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.word0 << "/" << c.word2);
    M()->mUsbConnectPending = false;
    M()->mHotPlugCheckPending = false;
    M()->mUserActivity = false;
    M()->Notify(CUSBDeviceMessage(tUSBDeviceData{c.word0, 0, c.word2}));
    EXPECT_EQ(c.connect, M()->mUsbConnectPending);
    EXPECT_TRUE(M()->mHotPlugCheckPending);
    EXPECT_TRUE(M()->mUserActivity);
  }
}

// A key counts when both its state and transition bits are set; the headphone change switches
// the speaker equaliser off while headphones are in.
TEST(ManagerEvents, KeysAndHeadphones) {
  InstallDevice();
  struct Case {
    unsigned long state, transition;
    bool pause, volume, brightness;
  };
  const Case cases[] = {
      {0x400, 0x400, true, false, false},   {0x400, 0x000, false, false, false},  {0x000, 0x400, false, false, false},
      {0x4000, 0x4000, false, true, false}, {0x8000, 0x8000, false, true, false}, {0x800, 0x800, false, false, true},
      {0xCC00, 0xCC00, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.state << "/" << c.transition);
    M()->mPauseKeyPressed = false;
    M()->mVolumeChanged = false;
    M()->mBrightnessChanged = false;
    M()->mUserActivity = false;
    M()->Notify(CButtonMessage(tButtonData2{c.state, c.transition, 0}));
    EXPECT_EQ(c.pause, M()->mPauseKeyPressed);
    EXPECT_EQ(c.volume, M()->mVolumeChanged);
    EXPECT_EQ(c.brightness, M()->mBrightnessChanged);
    EXPECT_TRUE(M()->mUserActivity);
  }
  EXPECT_TRUE(Host::EqualizerCalls().empty());                   // no headphone change yet
  M()->Notify(CButtonMessage(tButtonData2{0x1000, 0x1000, 0}));  // plugged in
  M()->Notify(CButtonMessage(tButtonData2{0x0000, 0x1000, 0}));  // pulled out
  M()->Notify(CButtonMessage(tButtonData2{0x1000, 0x0000, 0}));  // no change
  EXPECT_EQ((std::vector<bool>{false, true}), Host::EqualizerCalls());

  M()->mUserActivity = false;
  M()->Notify(CTouchMessage(tTouchData{1, 10, 10, 0}));
  EXPECT_TRUE(M()->mUserActivity);
}

// The accessory marker goes when no accessory is left.
TEST(ManagerEvents, AccessoryMarkerRemovedWithoutAnAccessory) {
  InstallDevice();
  pxtest::WriteFile("/tmp/widgetin", "");
  Host::ClearCapturedDebug();
  M()->mHotPlugCheckPending = true;
  M()->UpdateSynchronizedEvents();
  EXPECT_FALSE(pxtest::Exists("/tmp/widgetin"));
  EXPECT_EQ(1, CountDebug("USB HotPlug device remove detected\n"));
  EXPECT_FALSE(M()->mHotPlugCheckPending);
}

// An accessory plugged in (no computer on the USB port, no start-up video) brings up its screen
// once, marked by "/tmp/widgetin"; the check then ends the turn's events.
TEST(ManagerEvents, AccessoryInsertPushesItsScreen) {
  InstallDevice();
  pxtest::WriteFile("/sys/class/usb_device/1-1/device/idVendor", "093a\n");
  pxtest::WriteFile("/sys/class/usb_device/1-1/device/idProduct", "2801\n");
  ASSERT_TRUE(BaseUtils::Instance()->HasHotPlugDevice());
  struct Case {
    const char* name;
    unsigned long usb;
    bool splash;
    bool marked;
    bool pushes;
  };
  const Case cases[] = {
      {"inserted", 0x0, false, false, true},
      {"already marked", 0x0, false, true, false},
      {"computer connected", 0x1, false, false, false},
      {"start-up video", 0x0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host::SetUSBState(c.usb);
    bSplashPlaying = c.splash;
    if (c.marked) {
      pxtest::WriteFile("/tmp/widgetin", "");
    } else {
      pxtest::RemoveAll("/tmp/widgetin");
    }
    Request(CAppManager::kNone);
    Host::ClearCapturedDebug();
    M()->mHotPlugCheckPending = true;
    M()->mLowBatteryEventOccurred = true;
    M()->UpdateSynchronizedEvents();
    EXPECT_FALSE(M()->mHotPlugCheckPending);
    EXPECT_EQ(c.pushes || c.marked, pxtest::Exists("/tmp/widgetin"));
    EXPECT_EQ(c.pushes ? 1 : 0, CountDebug("USB HotPlug device insert detected\n"));
    EXPECT_EQ(CAppManager::kPushApp, M()->mNextTransition);  // the accessory, or else the low-battery screen
    ASSERT_TRUE(M()->mPendingApp);
    EXPECT_EQ(c.pushes, std::string(typeid(*M()->mPendingApp).name()).find("CHotPlug") != std::string::npos);
    EXPECT_EQ(c.pushes, M()->mLowBatteryEventOccurred.load());  // waits for the next turn
    M()->mLowBatteryReminderActive = false;
  }
  bSplashPlaying = false;
  Host::SetUSBState(0);
}

// On a handheld Home plays its sound, empties the stack and the main title starts again.
TEST(ManagerEvents, HomeOnAHandheld) {
  Host::SetPlatformName("Tamsel");
  InstallDevice();
  InstallKeySounds();
  int starts = 0;
  probe::SetScript([&starts](const std::string& name, int update) {
    if (name != MainSwf() || update != 1) return;
    if (++starts == 1) {
      PressNow(0x10000);
    } else {
      Request(CAppManager::kShutdown);
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(2, starts);
  const auto audio = Host::AudioStarts();
  ASSERT_EQ(1u, audio.size());
  EXPECT_EQ(PackPath() + "Audio/h_SX_HomeButtonSfx_6.wav", audio[0].path);
  EXPECT_EQ(100u, audio[0].volume);
  EXPECT_EQ(255u, audio[0].priority);
  EXPECT_EQ(0, audio[0].pan);
  EXPECT_EQ(nullptr, audio[0].listener);
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Exit", "Dtor", "Create", "Enter", "Update"}),
            CallsOf(MainSwf()));
  EXPECT_EQ(kNoAudioID, M()->mHomeSoundID);
}

// On a tablet Home does nothing over the main title alone; over a title it plays its sound
// and closes that title.
TEST(ManagerEvents, HomeOnATablet) {
  Host::SetPlatformName("Bremona");
  InstallDevice();
  InstallKeySounds();
  M()->mUsbConnectPending = false;  // this platform's critical-folder list is not on the device image
  const std::string main = Base() + "SLAT/main.swf";
  probe::SetScript([&main](const std::string& name, int update) {
    if (name == main && update == 1) PressNow(0x10000);
    if (name == main && update == 2) M()->PushApp(Title("A"), const_cast<char*>("A"));
    if (name == "A" && update == 1) PressNow(0x10000);
    if (name == main && update == 3) Request(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  const auto audio = Host::AudioStarts();
  ASSERT_EQ(1u, audio.size());  // only over title A
  EXPECT_EQ(PackPath() + "Audio/h_SX_HomeButtonSfx_6.wav", audio[0].path);
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Exit", "Dtor"}), CallsOf("A"));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Update", "Suspend", "Resume", "Update"}),
            CallsOf(main));
}

// A second press 150 ms after the toggle is dropped; one 250 ms after it closes the pause
// screen. Both toggles are logged for the selected player.
TEST(ManagerEvents, PauseDebounce) {
  InstallDevice();
  pxtest::WriteFile("/tmp/restart", "1\n");
  Host::ClearCapturedDebug();
  unsigned long pressedAt = 0;
  probe::SetScript([&pressedAt](const std::string& name, int update) {
    if (name != MainSwf()) return;
    if (pressedAt == 0 && EventsNow() >= 300) {
      pressedAt = EventsNow();
      PressNow(0x400);
      Host::InjectButton(0x400, 0x400, Host::AtMSecs(pressedAt + 150));
      Host::InjectButton(0x400, 0x400, Host::AtMSecs(pressedAt + 250));
    } else if (pressedAt != 0 && update > 1 && !M()->mPaused) {
      Request(CAppManager::kShutdown);
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ(1, CountDebug("pushing paused state\n"));
  EXPECT_EQ(1, CountDebug("popping paused state\n"));
  EXPECT_FALSE(M()->mPaused);
  const std::string log = pxtest::ReadFile("/PX/Bulk/Data/Uploads/1/profile.log");
  const size_t pause = log.find(std::string("\x0C\x00", 2));
  ASSERT_NE(std::string::npos, pause);
  EXPECT_EQ(std::string("\x0D\x00", 2), log.substr(pause + 6, 2));  // the unpause record follows
}

// The pause key over the low-battery screen replaces it with the pause screen.
TEST(ManagerEvents, PauseOverTheLowBatteryScreen) {
  InstallDevice();
  Host::SetDefaultAudioDuration(5000);  // the low-battery screen stays while its sound plays
  Host::ClearCapturedDebug();
  bool done = false;
  probe::SetScript([&done](const std::string& name, int) {
    if (name != MainSwf() || done || EventsNow() < 300) return;
    done = true;
    Host::InjectPower(kPowerLowBattery);
    Host::WaitEventsIdle();
    Host::InjectButton(0x400, 0x400, Host::AtMSecs(EventsNow() + 50));
    Host::InjectPower(kPowerShutdown, Host::AtMSecs(EventsNow() + 1000));
  });
  EXPECT_EQ(0, RunManager({"launcher"}));
  const int low = DebugIndex("Low battery state start\n");
  ASSERT_GE(low, 0);
  const int push = DebugIndex("pushing paused state\n", low);
  ASSERT_GT(push, low);
  EXPECT_GT(DebugIndex("mCurrentTransition = kReplaceTopApp !\n", push), push);
}

// Type 1: the low-battery screen asks for the pop from its Update once the animation has run,
// 2980 ms after it came up; the next turn takes it off (Exit, no further Update: each Update
// invalidates once) and the title below resumes.
TEST(ManagerEvents, LowBatteryScreenLeavesOnTheTurnAfterItsPop) {
  Host::SetPlatformName("Kobi");
  InstallDevice();
  M()->mUsbConnectPending = false;  // this platform has no critical-folder list
  unsigned long upAt = 0;
  int invalidatesBefore = 0;
  probe::SetSuspendHook([&](const std::string&) {
    upAt = EventsNow();
    invalidatesBefore = Host::InvalidateCalls();
  });
  probe::SetScript([&](const std::string&, int update) {
    if (update == 1) {
      Host::InjectPower(kPowerLowBattery);
      Host::WaitEventsIdle();
    } else if (update == 2) {
      EXPECT_EQ(upAt + 2980, EventsNow());
      EXPECT_EQ(1u, M()->mApps.size());
      EXPECT_EQ(invalidatesBefore + 1 + 299 + 1, Host::InvalidateCalls());  // Enter, Updates at 0 to 2980 ms, Exit
      Request(CAppManager::kShutdown);
    }
  });
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "1"}));
  probe::SetSuspendHook(nullptr);
  EXPECT_EQ(1, CountDebug("CLowBatteryState::Exit()\n"));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Suspend", "Resume", "Update"}), CallsOf("title"));
}

// A low-battery event 500 ms after the screen came up is dropped; one 1500 ms after brings it
// up again. Each screen is logged for the selected player.
TEST(ManagerEvents, LowBatteryGuard) {
  InstallDevice();
  pxtest::WriteFile("/tmp/restart", "1\n");
  Host::ClearCapturedDebug();
  bool done = false;
  probe::SetScript([&done](const std::string& name, int) {
    if (name != MainSwf() || done || EventsNow() < 300) return;
    done = true;
    const unsigned long t = EventsNow();
    Host::InjectPower(kPowerLowBattery);
    Host::WaitEventsIdle();
    Host::InjectPower(kPowerLowBattery, Host::AtMSecs(t + 500));
    Host::InjectPower(kPowerLowBattery, Host::AtMSecs(t + 1500));
    Host::InjectPower(kPowerShutdown, Host::AtMSecs(t + 2500));
  });
  EXPECT_EQ(0, RunManager({"launcher"}));
  EXPECT_EQ(3, CountDebug("mLowBatteryEventOccurred\n"));
  EXPECT_EQ(2, CountDebug("Low battery state start\n"));
  // Records after the 104-byte header: a 4-byte stamp, the type, the length, the payload.
  const std::string log = pxtest::ReadFile("/PX/Bulk/Data/Uploads/1/profile.log");
  int warnings = 0;
  for (size_t at = 104; at + 6 <= log.size(); at += 6 + static_cast<unsigned char>(log[at + 5])) {
    if (static_cast<unsigned char>(log[at + 5]) == 0xFF) break;  // a long record: none expected here
    warnings += log[at + 4] == '\x18' ? 1 : 0;
  }
  EXPECT_EQ(2, warnings);
}

// The power-down screen shows the save picture unless the stack is empty, the main title of
// the handhelds runs, or the USB screen is on top.
TEST(ManagerEvents, SaveScreenAnswer) {
  InstallDevice();
  EXPECT_FALSE(M()->ShouldWeDisplaySaveScreen());  // nothing on the stack
  std::vector<bool> answers;
  probe::SetScript([&answers](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) {
      answers.push_back(M()->ShouldWeDisplaySaveScreen());
      M()->PushApp(Title("A"), const_cast<char*>("A"));
    }
    if (name == "A" && update == 1) {
      answers.push_back(M()->ShouldWeDisplaySaveScreen());
      Request(CAppManager::kShutdown);
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<bool>{false, true}), answers);
}
