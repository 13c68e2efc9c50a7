// PX.AppManager and PX.GameViewFrameIO over the real application manager: launch data as the
// started title sees it, the resume that copies the title's document back into the script
// object, the first object's notifications, MarkRecent's file, and the view-frame calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "FlashKobi/Host/FlashKobiControl.h"
#include "GameViewFrameIOControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"
#include "TitleProbe.h"

namespace {
// The logical program-files folder that the titles and packages of these tests are written under.
const std::string kPrograms = "/PX/Bulk/ProgramFiles/";

// Reads the whole file at the path as bytes, for copying a built title into the device root.
std::string Built(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class PluginAppManager : public PluginTest {
 protected:
  // Each test starts with both built titles in place and the probe's records cleared, so Launches
  // and the probe's calls hold this test's launches only.
  void SetUp() override {
    PluginTest::SetUp();
    pxtest::WriteFile(kPrograms + "Doc/Title.so", Built(PX_DOCUMENT_TITLE));
    pxtest::WriteFile(kPrograms + "Text/Title.so", Built(PX_TEXT_TITLE));
    probe::Clear();
  }

  // Calls a class function and drops its result.
  void Do(const char* method, const std::vector<void*>& args = {}) {
    host.Release(host.Call("PX.AppManager", method, args));
  }

  // The launch data each started title reported, in order: probe calls that start with "launch:",
  // with those 7 characters cut off.
  std::vector<std::string> Launches() {
    std::vector<std::string> out;
    for (const std::string& c : probe::Calls()) {
      if (c.rfind("launch:", 0) == 0) out.push_back(c.substr(7));
    }
    return out;
  }

  // The script methods called on `object`, with their arguments.
  std::vector<std::string> CallsOn(void* object) {
    // Each script method called on the object, as "name(arg,arg)", in the order of the calls.
    std::vector<std::string> out;
    for (const auto& c : host.MethodCalls()) {
      if (c.object != object) continue;
      std::string line = c.name + "(";
      for (size_t i = 0; i < c.args.size(); ++i) line += (i ? "," : "") + c.args[i];
      out.push_back(line + ")");
    }
    return out;
  }

  // True if a captured debug line of module 0x200 has exactly this level and text; the texts
  // searched for end in a newline.
  static bool Traced(int level, const std::string& text) {
    for (const auto& l : Plovix::Tessel::Host::CapturedDebug()) {
      if (l.module == 0x200 && l.level == level && l.text == text) return true;
    }
    return false;
  }
};
}  // namespace

TEST_F(PluginAppManager, AnObjectGoesToTheTitleAsADocumentAndComesBackAtResume) {
  void* app = host.Construct("PX.AppManager");
  // Taken after the manager object exists, so the final check shows that the data object and
  // everything made for the calls are gone.
  const HostCounts baseline = CountsOf(host);
  void* data = host.NewObject();
  void* one = host.Int(1);
  host.SetProperty(data, "a", one);
  host.Release(one);
  Do("PushApp", {host.String(kPrograms + "Doc/Title.so"), host.ObjectValue(data)});
  // The document title receives the object as JSON text.
  EXPECT_EQ((std::vector<std::string>{"{\"a\": 1}\n"}), Launches());
  // The second reference is held for the resume until it is consumed.
  EXPECT_EQ(2, host.Refs(data));  // the script's and the pending resume's

  EXPECT_TRUE(FlashKobi::Host::FireResume());
  // The resume writes the title's document back into the same script object: "a" goes from 1 to 2.
  EXPECT_EQ("{\"a\":2}", host.DescribeObject(data));  // the very object, changed by the title
  EXPECT_EQ((std::vector<std::string>{"OnResume()"}), CallsOn(app));
  // The consumed resume drops its reference, leaving the script's own.
  EXPECT_EQ(1, host.Refs(data));
  // Consumed: a second resume calls nothing.
  EXPECT_TRUE(FlashKobi::Host::FireResume());
  EXPECT_EQ(1u, CallsOn(app).size());
  host.ReleaseObject(data);
  EXPECT_EQ(baseline, CountsOf(host));
  host.Destroy(app);
}

TEST_F(PluginAppManager, LaunchDataByKindOfArgument) {
  // The document title gets "null" for a number or for no launch data, while the text title at 818
  // gets the number's text "12".
  Do("PushApp", {host.String(kPrograms + "Doc/Title.so"), host.Int(7)});  // a number: none
  Do("PushApp", {host.String(kPrograms + "Doc/Title.so")});
  Do("ReplaceTopApp", {host.String(kPrograms + "Text/Title.so"), host.String("level=3")});
  Do("ReplaceAllWithApp", {host.String(kPrograms + "Text/Title.so"), host.Int(12)});  // as its text
  Do("ReplaceTopApp", {host.String(kPrograms + "Text/Title.so")});
  EXPECT_EQ((std::vector<std::string>{"null", "null", "level=3", "12", "null"}), Launches());
  Plovix::Tessel::Host::ClearCapturedDebug();
  // Called with no arguments, none of these starts a title, so the count stays at 5, and each
  // leaves a level-5 trace.
  for (const char* method : {"PushApp", "ReplaceTopApp", "ReplaceAllWithApp", "MarkRecent"}) Do(method);
  EXPECT_EQ(5u, Launches().size());
  EXPECT_TRUE(Traced(5, "nothing passed as an app path, ignore\n"));
}

TEST_F(PluginAppManager, AReplacedResumeObjectIsReleasedAndATextTitleGetsNoDocument) {
  void* app = host.Construct("PX.AppManager");
  void* first = host.NewObject();
  void* second = host.NewObject();
  Do("PushApp", {host.String(kPrograms + "Doc/Title.so"), host.ObjectValue(first)});
  Do("PushApp", {host.String(kPrograms + "Doc/Title.so"), host.ObjectValue(second)});
  // The second push replaces the pending resume object, so the first loses the reference held for
  // it.
  EXPECT_EQ(1, host.Refs(first));
  EXPECT_EQ(2, host.Refs(second));

  // A ".swf" title reads its launch data as text: the object stays for the resume only.
  const std::string base = CSystemData::Instance()->GetBasePath().raw();
  pxtest::WriteFile(base + "Flash/FlashApp.so", Built(PX_FLASH_MODULE));
  pxtest::WriteFile(kPrograms + "Game/game.swf", "");
  Plovix::Tessel::Host::ClearCapturedDebug();
  // A ".swf" title takes text, so the object is not passed but becomes the pending resume object,
  // which frees second's pending reference.
  Do("PushApp", {host.String(kPrograms + "Game/game.swf?x=1"), host.ObjectValue(first)});
  EXPECT_TRUE(Traced(2, "WARNING:  AppManagerPlugin::pushApp, " + kPrograms +
                            "Game/game.swf?x=1 takes text launch data: object not passed\n"));
  EXPECT_EQ(1, host.Refs(second));
  EXPECT_TRUE(FlashKobi::Host::FireResume());
  EXPECT_EQ((std::vector<std::string>{"OnResume()"}), CallsOn(app));
  // After the resume only the script's reference on first remains.
  EXPECT_EQ(1, host.Refs(first));
  host.ReleaseObject(first);
  host.ReleaseObject(second);
  host.Destroy(app);
  EXPECT_EQ(0u, host.LiveObjects());
}

TEST_F(PluginAppManager, TheFirstObjectHearsTheNotifications) {
  // With no manager object yet, the exit fires and calls no script method.
  EXPECT_TRUE(FlashKobi::Host::FireExit());  // no object yet: nothing to call
  void* first = host.Construct("PX.AppManager");
  void* second = host.Construct("PX.AppManager");
  EXPECT_EQ(nullptr, host.NativeOf(first));
  host.Retain(first);  // kept, so that no later object takes its address
  // Only the first object is called, and it stays the one called after the second is destroyed.
  FlashKobi::Host::FireExit();
  host.Destroy(second);
  FlashKobi::Host::FireExit();
  EXPECT_EQ((std::vector<std::string>{"OnExit()", "OnExit()"}), CallsOn(first));
  host.Destroy(first);
  // With the first destroyed nothing is called; the third, made afterwards, hears the next exit.
  FlashKobi::Host::FireExit();
  void* third = host.Construct("PX.AppManager");
  FlashKobi::Host::FireExit();
  EXPECT_EQ(2u, CallsOn(first).size());
  EXPECT_EQ((std::vector<std::string>{"OnExit()"}), CallsOn(third));
  host.Destroy(third);
  host.ReleaseObject(first);
}

TEST_F(PluginAppManager, RelaunchPauseAndInactivity) {
  HostCounts before = CountsOf(host);
  CAppManager* manager = CAppManager::Instance();
  // A launch count of 1 reads as no relaunch, a count of 2 as a relaunch.
  manager->mLaunchCount = 1;
  EXPECT_EQ("false", CallAndDescribe("PX.AppManager", "IsBaseAppRelaunch", {}, before));
  manager->mLaunchCount = 2;
  EXPECT_EQ("true", CallAndDescribe("PX.AppManager", "IsBaseAppRelaunch", {}, before));
  manager->SetPausable(true);
  // Without an argument SetPausable changes nothing, so the manager stays pausable.
  EXPECT_EQ("<unset>", CallAndDescribe("PX.AppManager", "SetPausable", {}, before));
  EXPECT_EQ("true", CallAndDescribe("PX.AppManager", "GetPausable", {}, before));
  EXPECT_EQ("<unset>", CallAndDescribe("PX.AppManager", "SetPausable", {host.Bool(false)}, before));
  EXPECT_FALSE(manager->GetPausable());
  EXPECT_TRUE(Traced(5, "AppManagerPlugin::setPausable( false )\n"));
  // A missing argument is only traced at level 5.
  EXPECT_EQ("<unset>", CallAndDescribe("PX.AppManager", "EnableInactivity", {}, before));
  EXPECT_TRUE(Traced(5, "no value passed to AppManagerPlugin::enableInactivity, ignore\n"));
}

TEST_F(PluginAppManager, MarkRecentKeepsTheVersionPerPackage) {
  const std::string title = kPrograms + "Game/Title.so";
  // The version is written unquoted and holds quotes itself, so the version read back keeps them.
  pxtest::WriteFile(kPrograms + "Game/meta.inf", "Type=\"Game\"\nPackageID=\"ID-Game\"\nVersion=2\".0\"\n");
  CSystemData* system = CSystemData::Instance();
  // The recent-games file in the local data folder of player 1 for the current package.
  auto recent = [&] {
    return system->GetLocalDataPath(static_cast<tPlayerID>(1), system->GetCurrentGamePackageID()).raw() +
           "RecentGames.json";
  };
  auto mark = [&](const std::string& path) {
    HostCounts before = CountsOf(host);
    EXPECT_EQ("<unset>", CallAndDescribe("PX.AppManager", "MarkRecent", {host.String(path)}, before));
  };
  // With no current player nothing is written; the path outside program files at 905 writes
  // nothing either, as the check at 906 shows.
  mark(title);  // no current player
  ASSERT_TRUE(OZM::CSystem().SetCurrentPlayerID(static_cast<tPlayerID>(1)));
  mark("/PX/Bulk/Elsewhere/Game/Title.so");
  EXPECT_FALSE(pxtest::Exists(recent()));
  mark(title);
  const std::string version = OZM::CMetaInfo(kPrograms + "Game").GetPackageVersion().raw();
  ASSERT_NE(std::string::npos, version.find('"')) << version;
  std::string stripped = version;
  stripped.erase(std::remove(stripped.begin(), stripped.end(), '"'), stripped.end());
  // The file maps the package id to its version with the quotes removed.
  EXPECT_EQ("{\"ID-Game\": {\"Version\": \"" + stripped + "\"}}\n\n", pxtest::ReadFile(recent()));
  // An unchanged version leaves the file as it is, byte for byte.
  pxtest::WriteFile(recent(), "{ \"ID-Game\" : { \"Version\" : \"" + stripped + "\" } }");
  mark(title);
  EXPECT_EQ("{ \"ID-Game\" : { \"Version\" : \"" + stripped + "\" } }", pxtest::ReadFile(recent()));
}

// A call missing an argument reaches no view frame; complete calls are passed on in order, a true
// flag showing as 1.
TEST_F(PluginAppManager, ViewFrameCallsNeedTheirArguments) {
  ViewFrameHost::ClearCalls();
  HostCounts before = CountsOf(host);
  auto call = [&](const char* method, std::vector<void*> args) {
    EXPECT_EQ("<unset>", CallAndDescribe("PX.GameViewFrameIO", method, args, before)) << method;
  };
  call("ChangeViewFrame", {host.String("frame")});
  call("ShowVirtualButton", {host.String("A")});
  call("BlinkVirtualButton", {host.String("A"), host.Bool(true)});
  EXPECT_TRUE(ViewFrameHost::Calls().empty());
  call("ChangeViewFrame", {host.String("frame"), host.String("wide")});
  call("ShowVirtualButton", {host.String("A"), host.Bool(true)});
  call("BlinkVirtualButton", {host.String("B"), host.Int(0), host.Int(3)});
  EXPECT_EQ(
      (std::vector<std::string>{"ChangeViewFrame(frame,wide)", "ShowVirtualButton(A,1)", "BlinkVirtualButton(B,0,3)"}),
      ViewFrameHost::Calls());
  // No view-frame object outlives the calls.
  EXPECT_EQ(0, ViewFrameHost::LiveObjects());
}
