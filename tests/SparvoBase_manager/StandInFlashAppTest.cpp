// The host device's own Flash-app module (the one the launcher stand-in runs) under the main
// loop: each key acts on the top title alone.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ManagerTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;
using namespace mgrtest;

namespace {
void Press(unsigned long key, uint64_t at) {
  Host::InjectButton(key, key, Host::AtMSecs(at));
  Host::InjectButton(0, key, Host::AtMSecs(at + 100));
}
}  // namespace

// A opens a title over the top one and B closes the top one: one transition a key. A title
// under another does not keep the keys pressed meanwhile for when it is on top again.
TEST(StandInFlashApp, KeysActOnTheTopTitleOnly) {
  InstallDevice();
  pxtest::WriteFile(Base() + "Flash/FlashApp.so", Built(PX_STANDIN_FLASHAPP));
  Host::ClearCapturedDebug();
  Press(kButtonA, 1000);
  Press(kButtonA, 2000);
  Press(kButtonB, 3000);
  Press(kButtonA, 4000);
  Press(kButtonB, 5000);
  Press(kButtonB, 6000);
  Press(kButtonHome, 7000);
  EXPECT_EQ(1, RunManager({"launcher"}));
  std::map<std::string, int> transitions;
  const std::string mark = "mCurrentTransition = ";
  for (const auto& line : Host::CapturedDebug()) {
    if (line.text.compare(0, mark.size(), mark) == 0) ++transitions[line.text.substr(mark.size())];
  }
  EXPECT_EQ(
      (std::map<std::string, int>{{"kLoginApp !\n", 1}, {"kPushApp !\n", 4}, {"kPopApp !\n", 3}, {"kShutdown !\n", 1}}),
      transitions);
}
