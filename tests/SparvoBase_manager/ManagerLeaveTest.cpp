// Leaving titles through Run: the module goes only after its title was released (also for a
// superseded pending title), the last title leaves no GL display, sound, video surface or
// unfinished atomic file behind, a patch it ran with is removed with a restart, and a view
// frame gives up its nested titles one at a time.
#include <gtest/gtest.h>

#include "ManagerTestSupport.h"
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/AudioControl.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "pxegl/EglCountControl.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* LeaveManager() { return CAppManager::Instance(); }
void ShutDownNext() { LeaveManager()->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown}); }
const char kSound[] = "/PX/Base/Audio/long.ogg";

// A sound that plays until stopped.
tAudioID StartLongSound() {
  pxtest::WriteFile(kSound, "sound");
  Host::SetAudioDuration(pxtest::Host(kSound), 0);
  Host::SetAudioDuration(kSound, 0);
  return CAudioMPI().StartAudio(kSound, 0, 0);
}
}  // namespace

TEST(ManagerLeave, ModulesGoAfterTheirTitles) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) {
      LeaveManager()->PushApp(Title("A"), const_cast<char*>("A"));
      LeaveManager()->PushApp(Title("B"), const_cast<char*>("B"));  // A is superseded before it was entered
    }
    if (name == "B" && update == 1) LeaveManager()->PopApp();
    if (name == MainSwf() && update == 2) ShutDownNext();
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<std::string>{"Create", "Dtor"}), CallsOf("A"));
  EXPECT_EQ(IndexOf("A:Dtor") + 1, IndexOf(Unloaded(Title("A"))));
  EXPECT_EQ(IndexOf("B:Exit") + 1, IndexOf("B:Dtor"));
  EXPECT_EQ(IndexOf("B:Dtor") + 1, IndexOf(Unloaded(Title("B"))));
  EXPECT_LT(IndexOf(Unloaded(Title("B"))), IndexOf(MainSwf() + ":Resume"));
}

// The last title leaves: the GL display is ended when a context is still current, sound and
// the video surface are gone, open atomic files are dropped, the touch defaults are back.
class ManagerLastTitle : public testing::TestWithParam<bool> {};

TEST_P(ManagerLastTitle, LeavesNothingBehind) {
  const bool liveContext = GetParam();
  InstallDevice();
  int surfacesBefore = -1;
  probe::SetScript([&](const std::string&, int update) {
    if (update != 1) return;
    pxegl::Reset();
    pxegl::SetCurrent(true, liveContext);
    StartLongSound();
    surfacesBefore = Host::LiveSurfaces();
    CDisplayMPI display;
    tDisplayHandle video = display.CreateHandle(240, 320, kPixelFormatYUV420, nullptr);
    display.Register(video, 0, 0, kDisplayOnLayer1, 0);
    EXPECT_NE(nullptr, fopenAtomic("/PX/Bulk/Data/half.json", "w"));
    LeaveManager()->mButtonMPI.SetTouchRate(120);
    LeaveManager()->PopApp();
  });
  Host::ClearCapturedDebug();
  EXPECT_EQ(42, RunManager({"launcher", "A/Title.so", "0"}));
  EXPECT_EQ(liveContext ? 1 : 0, pxegl::TerminateCalls());
  EXPECT_EQ(liveContext, Host::CapturedDebugText().find(
                             "ExitPopUnloadApp: OGL context still active after unloading\n") != std::string::npos);
  EXPECT_FALSE(CAudioMPI().IsAudioPlaying());
  EXPECT_EQ(surfacesBefore, Host::LiveSurfaces());
  EXPECT_EQ(0, Host::OpenAtomicCount());
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/half.json"));
  EXPECT_EQ(50u, Host::TouchRate());
}

INSTANTIATE_TEST_SUITE_P(Context, ManagerLastTitle, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Live" : "None"; });

// A title leaving over another one does not silence the sound.
TEST(ManagerLeave, SoundGoesOnWhileATitleIsLeft) {
  InstallDevice();
  bool playing = false;
  probe::SetScript([&](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) LeaveManager()->PushApp(Title("A"), const_cast<char*>("A"));
    if (name == "A") {
      StartLongSound();
      LeaveManager()->PopApp();
    }
    if (name == MainSwf() && update == 2) {
      playing = CAudioMPI().IsAudioPlaying();
      ShutDownNext();
    }
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_TRUE(playing);
}

// A title that ran with its patch: leaving removes the launch wrapper and restarts the manager,
// unless the device is powering off.
class ManagerPatchedTitle : public testing::TestWithParam<bool> {};

TEST_P(ManagerPatchedTitle, LeavingRemovesThePatch) {
  const bool shuttingDown = GetParam();
  InstallDevice();
  const std::string title = Programs() + "Patched/Title.so";
  InstallModule(title);
  pxtest::WriteFile(Programs() + "Patched/meta.inf", "PatchLibs=Fix/\n");
  pxtest::WriteFile("/tmp/bam-wrapper", "LD_LIBRARY_PATH=/PX/Bulk/Downloads/Fix/:$LD_LIBRARY_PATH AppManager x 0\n");
  setenv("LD_LIBRARY_PATH", "/PX/Bulk/Downloads/Fix/", 1);
  int mainStarts = 0;
  probe::SetScript([&](const std::string& name, int update) {
    if (name == MainSwf() && update == 1 && ++mainStarts == 1)
      LeaveManager()->ReplaceAllWithApp(title, const_cast<char*>("P"));
    if (name == MainSwf() && update == 1 && mainStarts == 2) ShutDownNext();
    if (name == "P" && update == 1) {
      LeaveManager()->mShuttingDown = shuttingDown;
      LeaveManager()->PopApp();
    }
  });
  EXPECT_EQ(shuttingDown ? 1 : 42, RunManager({"launcher"}));
  EXPECT_FALSE(pxtest::Exists("/tmp/bam-wrapper"));
  EXPECT_EQ(shuttingDown ? 2 : 1, mainStarts);
  unsetenv("LD_LIBRARY_PATH");
}

INSTANTIATE_TEST_SUITE_P(PowerOff, ManagerPatchedTitle, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "ShuttingDown" : "Running";
});

// On the tablet a title that asks for a view frame is hosted by one; a title pushed after it
// goes into the frame, and popping it leaves the frame (and its first title) in place.
TEST(ManagerLeave, ViewFrameGivesUpItsNestedTitlesOneAtATime) {
  Host::SetPlatformName("VESTRIMA");
  InstallDevice();
  LeaveManager()->mUsbConnectPending = false;  // this platform's critical-folder list is not on the device image
  const std::string framed = Programs() + "V/Title.so";
  InstallModule(framed);
  InstallJson("gameinfo_viewframe.json", Programs() + "V/GameInfo.json");
  InstallJson("viewframe.json", Programs() + "V/Frames/Frame.json");
  const std::string slat = Base() + "SLAT/main.swf";
  std::vector<size_t> stack;
  probe::SetScript([&](const std::string& name, int update) {
    stack.push_back(LeaveManager()->getApps().size());
    if (name == slat && update == 1) LeaveManager()->PushApp(framed, const_cast<char*>("T"));
    if (name == "T" && update == 1) LeaveManager()->PushApp(Title("A"), const_cast<char*>("U"));
    if (name == "U" && update == 1) LeaveManager()->PopApp();
    if (name == "T" && update == 2) LeaveManager()->PopApp();
    if (name == slat && update == 2) ShutDownNext();
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<size_t>{1, 2, 2, 2, 1}), stack);  // the frame holds T and U as one
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Suspend", "Resume", "Update", "Exit", "Dtor"}),
            CallsOf("T"));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Exit", "Dtor"}), CallsOf("U"));
  EXPECT_EQ(IndexOf("U:Dtor") + 1, IndexOf(Unloaded(Title("A"))));
  EXPECT_LT(IndexOf(Unloaded(Title("A"))), IndexOf("T:Resume"));
  EXPECT_EQ(IndexOf("T:Dtor") + 1, IndexOf(Unloaded(framed)));
}

// The pending title dropped before its push turn (the cartridge pull does so on the event
// thread): nothing is entered and the loop goes on.
TEST(ManagerLeave, APushWithoutAPendingTitleEntersNothing) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name != MainSwf()) return;
    if (update == 1) {
      LeaveManager()->PushApp(Title("A"), const_cast<char*>("A"));
      LeaveManager()->mPendingApp.reset();
    }
    if (update == 2) ShutDownNext();
  });
  Host::ClearCapturedDebug();
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_EQ((std::vector<std::string>{"Create", "Dtor"}), CallsOf("A"));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("PushEnterApp: no pending title"));
  EXPECT_EQ(1u, LeaveManager()->getApps().size());
}
