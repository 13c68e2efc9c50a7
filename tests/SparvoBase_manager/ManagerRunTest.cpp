// Runs of the main loop on the frozen clock with real title modules: log-in, every transition
// kind, the single pending request, the relaunch counter, the results 0, 1 and 42, pacing and
// the update floor.
#include <gtest/gtest.h>

#include <algorithm>

#include "ManagerTestSupport.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"
#include "Plovix/Tessel/KernelMPI.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
CAppManager* RunTestManager() { return CAppManager::Instance(); }
// Wraps a kind such as kShutdown in a Transition for SetNextTransition; the scripts call this from
// inside a title's update.
void RequestNext(int kind) { RunTestManager()->SetNextTransition(CAppManager::Transition{kind}); }
bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}
}  // namespace

TEST(ManagerRun, LogInStartsTheMainTitleThroughTheFlashModule) {
  InstallDevice();
  // The script runs on every title update, so ending at update 2 gives the main title exactly two
  // updates.
  probe::SetScript([](const std::string&, int update) {
    if (update == 2) RequestNext(CAppManager::kShutdown);
  });
  // A shutdown transition makes Run give 1, as every test here that ends with kShutdown expects.
  EXPECT_EQ(1, RunManager({"launcher"}));
  // The main title has no Exit yet because the manager still holds it after Run returns.
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Update"}), CallsOf(MainSwf()));
  EXPECT_TRUE(pxtest::Exists("/tmp/initial"));  // the cold start ran
  EXPECT_EQ(1u, RunTestManager()->mLaunchCount);
  // Deleting the manager is what exits the title that is still running, so its last two calls must
  // be Exit and then Dtor.
  delete RunTestManager();  // the title leaves with Exit and its module is unloaded after it
  const auto calls = CallsOf(MainSwf());
  EXPECT_EQ((std::vector<std::string>{"Exit", "Dtor"}), std::vector<std::string>(calls.end() - 2, calls.end()));
}

TEST(ManagerRun, EveryTransitionKind) {
  InstallDevice();
  // The main title pushes A; A replaces itself with B; B pushes C; C pops; B asks to replace
  // all with A; A shuts down.
  probe::SetScript([](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) RunTestManager()->PushApp(Title("A"), const_cast<char*>("A"));
    if (name == "A" && update == 1) RunTestManager()->ReplaceTopApp(Title("B"), const_cast<char*>("B"));
    if (name == "B" && update == 1) RunTestManager()->PushApp(Title("C"), const_cast<char*>("C"));
    if (name == "C" && update == 1) RunTestManager()->PopApp();
    // B asks only at its second update, which comes after C has popped and B has resumed. The data
    // "A2" tells this new A apart from the first A in the probe log.
    if (name == "B" && update == 2) RunTestManager()->ReplaceAllWithApp(Title("A"), const_cast<char*>("A2"));
    if (name == "A2" && update == 1) RequestNext(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  // The main title is suspended once, when A is pushed, and resumed once, when replace-all unwinds
  // it; it gets no further update in between.
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Suspend", "Resume", "Exit", "Dtor"}),
            CallsOf(MainSwf()));
  // A is never suspended, because ReplaceTopApp exits it directly.
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Exit", "Dtor"}), CallsOf("A"));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Suspend", "Resume", "Update", "Exit", "Dtor"}),
            CallsOf("B"));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update", "Exit", "Dtor"}), CallsOf("C"));
  // Replacing all: B leaves, the main title below it is resumed before it too leaves.
  const auto all = probe::Calls();
  const auto bExit = std::find(all.begin(), all.end(), "B:Exit");
  ASSERT_NE(all.end(), bExit);
  // At least seven entries must follow B:Exit for the slice below to stay in range.
  ASSERT_LE(7, all.end() - bExit);
  // B's module is unloaded before the main title resumes, and A2 enters only after the whole stack
  // below it is gone.
  EXPECT_EQ((std::vector<std::string>{"B:Exit", "B:Dtor", Unloaded(Title("B")), MainSwf() + ":Resume",
                                      MainSwf() + ":Exit", MainSwf() + ":Dtor", "A2:Enter"}),
            std::vector<std::string>(bExit, bExit + 7));
  ASSERT_EQ(1u, RunTestManager()->getApps().size());
  // The path is compared from "/PX/" on so that the test does not depend on what comes before it.
  EXPECT_EQ("/PX/Bulk/ProgramFiles/A/",
            RunTestManager()->TopApp()->mAppPath.raw().substr(RunTestManager()->TopApp()->mAppPath.raw().find("/PX/")));
}

TEST(ManagerRun, OnlyTheLaterRequestOfATurnSurvives) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) {
      RunTestManager()->PushApp(Title("A"), const_cast<char*>("A"));
      RunTestManager()->PushApp(Title("B"), const_cast<char*>("B"));  // replaces A, which is released unentered
    }
    if (name == "B" && update == 1) {
      RunTestManager()->PushApp(Title("C"), const_cast<char*>("C"));
      RunTestManager()->ReplaceTopApp(Title("Missing"), nullptr);  // fails: C stays pending, as a replace-top
    }
    if (name == "C" && update == 1) RequestNext(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  // A was created and destroyed without ever getting Enter or Exit.
  EXPECT_EQ((std::vector<std::string>{"Create", "Dtor"}), CallsOf("A"));
  EXPECT_TRUE(Has(CallsOf("B"), "Exit"));  // replaced, not suspended
  EXPECT_FALSE(Has(CallsOf("B"), "Suspend"));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update"}), CallsOf("C"));
  // The stack holds the main title and C. Because C's push was turned into a replace-top, C took
  // B's place instead of stacking on it.
  EXPECT_EQ(2u, RunTestManager()->getApps().size());
}

TEST(ManagerRun, FailedLoadsRecordNothing) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name != MainSwf()) return;
    if (update == 1) {
      // The debug text is cleared inside the main title's first update, so only the messages of
      // the three refused requests are searched.
      Host::ClearCapturedDebug();
      RunTestManager()->PushApp(Title("NoCreate"), nullptr);
      RunTestManager()->ReplaceAllWithApp(Title("Text"), nullptr);
      // An empty shared_ptr exercises the PushApp overload that takes a ready title object.
      RunTestManager()->PushApp(boost::shared_ptr<CAppInterface>());
    }
    if (update == 3) RequestNext(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  const auto calls = CallsOf(MainSwf());
  // Three updates mean none of the refused requests suspended or replaced the main title before
  // its own shutdown request.
  EXPECT_EQ(3, std::count(calls.begin(), calls.end(), "Update"));
  const std::string text = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos, text.find(Title("NoCreate") + " was not loaded, cancelling PushApp\n"));
  EXPECT_NE(std::string::npos, text.find(Title("Text") + " was not loaded, cancelling ReplaceAllWithApp\n"));
  EXPECT_NE(std::string::npos, text.find("newApp is null, cancelling PushApp\n"));
}

TEST(ManagerRun, PoppingTheLastTitleAtTheThresholdRestarts) {
  pxtest::WriteFile("/flags/apprelaunch", "1");  // threshold 2
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    // Popping the only title empties the stack. At the threshold this ends Run with 42 instead of
    // logging in again.
    if (name == MainSwf() && update == 1) RunTestManager()->PopApp();
  });
  EXPECT_EQ(42, RunManager({"launcher"}));  // log-in 1, empty stack 2: restart
  // The restart leaves the /tmp/play_trans marker behind.
  EXPECT_TRUE(pxtest::Exists("/tmp/play_trans"));
}

TEST(ManagerRun, ANamedTitleMissingEverywhereRestarts) {
  InstallDevice();
  EXPECT_EQ(42, RunManager({"launcher", "Nowhere/Title.so", "0"}));
  EXPECT_EQ(4u, RunTestManager()->mLaunchCount);
}

TEST(ManagerRun, ANamedTitleIsFoundUnderProgramFiles) {
  InstallDevice();
  probe::SetScript([](const std::string& name, int update) {
    if (name == "title" && update == 1) RequestNext(CAppManager::kShutdown);
  });
  // A relative title path is looked up under ProgramFiles, and the script ends Run at that title's
  // first update.
  EXPECT_EQ(1, RunManager({"launcher", "A/Title.so", "1"}));
  EXPECT_EQ((std::vector<std::string>{"Create", "Enter", "Update"}), CallsOf("title"));
}

TEST(ManagerRun, ShutdownMarkerAtStartReturnsZeroAtOnce) {
  InstallDevice();
  pxtest::WriteFile("/tmp/shutdown", "");
  // The shutdown marker makes Run return 0 before any title is created. One 8-byte report, two
  // words, still goes to the video socket.
  EXPECT_EQ(0, RunManager({"launcher"}));
  EXPECT_TRUE(probe::Calls().empty());
  EXPECT_EQ(8u, Host::ReportBytes("/tmp/video_events_socket").size());
}

TEST(ManagerRun, QueuedShutdownAtLogInReturnsZero) {
  InstallDevice();
  pxtest::WriteFile("/tmp/restart", "1");
  pxtest::WriteFile("/tmp/queue_shutdown", "");
  EXPECT_EQ(0, RunManager({"launcher"}));
  // At log-in the queued-shutdown marker is consumed and the power-shutdown flag is set, and no
  // title is created.
  EXPECT_FALSE(pxtest::Exists("/tmp/queue_shutdown"));
  EXPECT_TRUE(RunTestManager()->mPowerShutdownOccurred);
  EXPECT_TRUE(probe::Calls().empty());
}

TEST(ManagerRun, UpdateTurnsLastAtLeastTenMilliseconds) {
  InstallDevice();
  std::vector<unsigned long> at;
  probe::SetScript([&](const std::string&, int update) {
    at.push_back(CKernelMPI().GetElapsedTimeAsMSecs());
    if (update == 20) RequestNext(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  // The clock is frozen, so every gap here is waiting done by the loop itself. Each turn must be
  // at least 10 ms after the previous one, even for a title with no throttle.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 10u) << i;
}

// A title held to 33 ms per turn; a stall of five seconds is forgotten, not caught up.
TEST(ManagerRun, ThrottledTitleRunsAtItsPaceAndForgetsABacklog) {
  InstallDevice();
  std::vector<unsigned long> at;
  probe::SetScript([&](const std::string&, int update) {
    at.push_back(CKernelMPI().GetElapsedTimeAsMSecs());
    if (update == 1) RunTestManager()->mThrottleMs = 33;
    if (update == 40) Host::AdvanceClock(5000 * 1000);  // the title stalls
    if (update == 80) RequestNext(CAppManager::kShutdown);
  });
  EXPECT_EQ(1, RunManager({"launcher"}));
  ASSERT_EQ(80u, at.size());
  // The average runs over the 30 turns from update 10 to update 40, taken before the stall. The
  // second window, from 50 to 80, would fall well below 33 ms if the backlog were caught up: 5000
  // ms at 33 ms per turn is about 151 turns, far more than the ten turns skipped before that
  // window.
  EXPECT_NEAR(33.0, (at[39] - at[9]) / 30.0, 1.0);
  EXPECT_NEAR(33.0, (at[79] - at[49]) / 30.0, 1.0);
}

TEST(ManagerRun, UiReadyHandshake) {
  InstallDevice();
  // With /tmp/vdaemon_play present, the /tmp/clean_ready written at update 1 has been swapped for
  // /tmp/ui_ready by update 3. Removing vdaemon_play then has ui_ready cleared by update 5.
  pxtest::WriteFile("/tmp/vdaemon_play", "");
  probe::SetScript([](const std::string&, int update) {
    if (update == 1) pxtest::WriteFile("/tmp/clean_ready", "");
    if (update == 3) {
      EXPECT_TRUE(pxtest::Exists("/tmp/ui_ready"));
      EXPECT_FALSE(pxtest::Exists("/tmp/clean_ready"));
      pxtest::RemoveAll("/tmp/vdaemon_play");
    }
    if (update == 5) {
      EXPECT_FALSE(pxtest::Exists("/tmp/ui_ready"));
      RequestNext(CAppManager::kShutdown);
    }
  });
  // Stdout is captured because the cleared flag is announced by printing, not through the debug
  // log.
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, RunManager({"launcher"}));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("          !!!CLEARED UI_READY FLAG!!!\n"));
}

TEST(ManagerRunDeathTest, FatalSignalWhilePoweringOffExitsWithZero) {
  // The "threadsafe" style makes gtest run the death-test statement in a freshly started copy of
  // the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallDevice();
        probe::SetScript([](const std::string&, int update) {
          if (update == 1) RunTestManager()->mShuttingDown = true;
          // With mShuttingDown set at the previous update, this SIGSEGV ends the process with exit
          // code 0 instead of by the signal.
          if (update == 2) raise(SIGSEGV);
        });
        RunManager({"launcher"});
      },
      testing::ExitedWithCode(0), "");
}

TEST(ManagerRunDeathTest, FatalSignalOtherwiseEndsByTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallDevice();
        probe::SetScript([](const std::string&, int update) {
          // Without the shutting-down flag, the fatal-signal handler lets the process end by
          // SIGTERM itself.
          if (update == 1) raise(SIGTERM);
        });
        RunManager({"launcher"});
      },
      testing::KilledBySignal(SIGTERM), "");
}

// The default threshold of 10: slot +2, log-in +3, pop +1, log-in +3, pop +1 reaches it.
TEST(ManagerRun, RelaunchArithmeticWithTheDefaultThreshold) {
  InstallDevice();
  pxtest::WriteFile("/tmp/restart", "1");
  probe::SetScript([](const std::string& name, int update) {
    if (name == MainSwf() && update == 1) RunTestManager()->PopApp();
  });
  EXPECT_EQ(42, RunManager({"launcher"}));
  // The steps from the comment above add up as 2+3+1+3+1 = 10, the default threshold.
  EXPECT_EQ(10u, RunTestManager()->mLaunchCount);
  const auto calls = CallsOf(MainSwf());
  // Two Enter calls: after the first pop the main title is logged in again, and the second pop
  // reaches 10 and restarts instead.
  EXPECT_EQ(2, std::count(calls.begin(), calls.end(), "Enter"));
}
