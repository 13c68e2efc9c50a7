// Content catalogues: which package folders each catalogue lists, and consuming a consumable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <SparvoJSON/Catalogues.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "packages/PackageTestSupport.h"

using namespace Plovix::Tessel;
using pkgtest::Meta;
using pkgtest::Package;

namespace {
// The micro-download folder scanned for add-ons; it also holds consumables.
const std::string kMdls = "/PX/Bulk/Downloads/";
const std::string kAvatars = "/PX/Base/KobiAvatars/";
// Receive writes request files here, named by package id plus ".txt".
const std::string kInventory = "/PX/Bulk/Data/Uploads/0/WEK3-0x0017000C-999999/";  // player 0, platform type 2

// Converts to std::string so that gtest can compare and print the results.
std::vector<std::string> Raw(std::vector<Glib::ustring> const& paths) {
  std::vector<std::string> out;
  for (auto const& path : paths) out.push_back(path.raw());
  return out;
}

// Catalogues return entries in directory order, so comparisons sort them, except where the order
// is itself checked.
std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

// What a player finds: package folder names, in name order.
struct PlayerCase {
  tPlayerID player;
  std::vector<std::string> names;
};

// Joins without a separator, so `folder` must end in '/'.
std::vector<std::string> Paths(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(folder + name);
  return paths;
}

// The running title, with product id 0x00170099.
void EnterCatalogueTitle() {
  // The add-ons below must carry this title's ProductID; SetCurrentTitlePath records the title on
  // the shared CSystemData instance.
  Package("/PX/Bulk/ProgramFiles/Space", Meta("Application", "APP-Space", "ProductID=0x00170099\n"));
  CSystemData::Instance()->SetCurrentTitlePath("/PX/Bulk/ProgramFiles/Space/");
}

// Add-on packages of every sort in the micro-download folder, for `kind`.
void AddOns(const std::string& kind) {
  // Only Slot1, Slots02 and Device should survive. The cases reject DeviceAccess=0, a doom file, a
  // folder with no meta.inf, a package with no Version, another title's product id, a lower-case
  // type and a plain file.
  const std::string own = "ProductID=0x00170099\n";
  Package(kMdls + "Slot1", Meta(kind, "ID-Slot1", own + "ProfileAccess=1\n"));
  Package(kMdls + "Slots02", Meta(kind, "ID-Slots02", own + "ProfileAccess=0,2\n"));
  Package(kMdls + "Device", Meta(kind, "ID-Device", own + "DeviceAccess=1\n"));
  Package(kMdls + "NoAccess", Meta(kind, "ID-NoAccess", own + "DeviceAccess=0\n"));
  Package(kMdls + "Doomed", Meta(kind, "ID-Doomed", own + "DeviceAccess=1\n"));
  pxtest::WriteFile(kMdls + "Doomed/doom", "");
  pxtest::MakeDirs(kMdls + "NoMeta");
  // Written without Meta, so it has no Version key, which makes the package invalid.
  Package(kMdls + "Invalid", "Type=\"" + kind + "\"\nPackageID=\"ID-Invalid\"\n" + own + "DeviceAccess=1\n");
  Package(kMdls + "OtherTitle", Meta(kind, "ID-OtherTitle", "ProductID=0x00170098\nDeviceAccess=1\n"));
  std::string lower = kind;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  Package(kMdls + "Lower", Meta(lower, "ID-Lower", own + "DeviceAccess=1\n"));
  pxtest::WriteFile(kMdls + "NotAFolder", "");
}
}  // namespace

// Apps lists every folder, including bare and doomed ones, but no plain files.
TEST(CatalogueApps, ListsEveryFolderAndAccumulates) {
  Package("/PX/Bulk/ProgramFiles/Space", Meta("Application", "A"));
  pxtest::MakeDirs("/PX/Bulk/ProgramFiles/Bare");
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Doomed/doom", "");
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/readme.txt", "");
  pxtest::MakeDirs("/PX/Cart/CartGame");
  const std::vector<std::string> once = {"/PX/Bulk/ProgramFiles/Bare", "/PX/Bulk/ProgramFiles/Doomed",
                                         "/PX/Bulk/ProgramFiles/Space", "/PX/Cart/CartGame"};
  OZM::CApps apps;
  Host::ClearCapturedDebug();
  // The first get holds four entries.
  std::vector<std::string> first = Raw(apps.get());
  EXPECT_EQ("/PX/Cart/CartGame", first.back());  // the cartridge comes after the program files
  EXPECT_EQ(once, Sorted(first));
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("folder name while getting apps is : /PX/Cart/CartGame \n"));
  // A second get on the same object appends another copy instead of starting over, which gives 8
  // entries.
  std::vector<std::string> twice = Raw(apps.get());
  ASSERT_EQ(8u, twice.size());
  EXPECT_EQ(first, std::vector<std::string>(twice.begin(), twice.begin() + 4));
  EXPECT_EQ(first, std::vector<std::string>(twice.begin() + 4, twice.end()));
}

// DeviceAccess=1 reaches every player and ProfileAccess names slots; an empty ProfileAccess
// reaches nobody. The guest gets only Cat.
TEST(CatalogueAvatars, PackageTestsAndAccessPerPlayer) {
  Package(kAvatars + "Cat", Meta("Avatar", "AV-Cat", "DeviceAccess=1\n"));
  Package(kAvatars + "Dog", Meta("Avatar", "AV-Dog", "ProfileAccess=0,1\n"));
  Package(kAvatars + "Owl", Meta("Avatar", "AV-Owl", "ProfileAccess=2\n"));
  Package(kAvatars + "Fox", Meta("Avatar", "AV-Fox", "ProfileAccess=\n"));
  Package(kAvatars + "Doomed", Meta("Avatar", "AV-Doomed", "DeviceAccess=1\n"));
  pxtest::WriteFile(kAvatars + "Doomed/doom", "");
  Package(kAvatars + "Invalid", "Type=\"Avatar\"\nDeviceAccess=1\n");
  pxtest::MakeDirs(kAvatars + "Empty");

  const PlayerCase cases[] = {
      {kPlayerID_0, {"Cat", "Dog"}},
      {kPlayerID_1, {"Cat", "Dog"}},
      {kPlayerID_2, {"Cat", "Owl"}},
      {kPlayerID_GUEST, {"Cat"}},
  };
  for (const PlayerCase& c : cases) {
    OZM::CAvatars avatars;
    EXPECT_EQ(Paths(kAvatars, c.names), Sorted(Raw(avatars.get(c.player)))) << c.player;
  }
  Host::ClearCapturedDebug();
  OZM::CAvatars avatars;
  EXPECT_EQ(2u, avatars.get(kPlayerID_0).size());
  // 2 from the first call plus 2 from the second.
  EXPECT_EQ(4u, avatars.get(kPlayerID_0).size());  // accumulates like the program list
  // Doomed is still logged while it is scanned, although it is left out of the results.
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("folder name while getting avatars is : " + kAvatars + "Doomed \n"));
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

// Constructing with the folder missing raises exactly one captured assert, and get then returns
// nothing.
TEST(CatalogueAvatars, MissingFolderAssertsAndFindsNothing) {
  pxtest::RemoveAll("/PX/Base/KobiAvatars");
  Host::ClearCapturedAsserts();
  OZM::CAvatars avatars;
  ASSERT_EQ(1u, Host::CapturedAsserts().size());
  EXPECT_NE(std::string::npos, Host::CapturedAsserts()[0].find("MDLs not available for this profile"));
  EXPECT_TRUE(avatars.get(kPlayerID_0).empty());
}

TEST(CatalogueMicroDownloads, KindTitleAndAccessTests) {
  EnterCatalogueTitle();
  AddOns("MicroDownload");
  // Player 1 gets Slot1, players 0 and 2 get Slots02, and the guest gets only device-wide
  // packages.
  const PlayerCase cases[] = {
      {kPlayerID_0, {"Device", "Slots02"}},
      {kPlayerID_1, {"Device", "Slot1"}},
      {kPlayerID_2, {"Device", "Slots02"}},
      {kPlayerID_GUEST, {"Device"}},
  };
  OZM::CMicroDownloads mdls;
  for (const PlayerCase& c : cases) {
    EXPECT_EQ(Paths(kMdls, c.names), Sorted(Raw(mdls.get(c.player)))) << c.player;  // fresh each time
  }
  Package(kMdls + "Named", Meta("MicroDownload", "ID-Named", "ProductID=0x00170099\nDeviceAccess=1\n"));
  // The guest gets 2 results, Device and Named, so the game id does not narrow the scan.
  OZM::CMicroDownloads byGame(Glib::ustring("Other"));  // the game id names nothing in the scan
  EXPECT_EQ(2u, byGame.get(kPlayerID_GUEST).size());
}

// In legacy mode the list comes from mdls.json under the upper-cased title folder name "SPACE".
// The lower-case "space" key is ignored, non-string entries such as 5 and null are dropped, and
// "b/c" is kept as written.
TEST(CatalogueMicroDownloads, LegacyList) {
  const std::string legacy = "/PX/Base/KobiMDLs/";
  CSystemData::Instance()->SetCurrentTitlePath("/PX/Base/Games/space/");
  CSystemData::Instance()->SetKobiLegacyFlag(true);
  struct Case {
    const char* json;  // nullptr: no file
    std::vector<std::string> paths;
    const char* message;
  } cases[] = {
      {"{\"SPACE\": [\"a\", 5, \"b/c\", null], \"space\": [\"x\"]}", {legacy + "a", legacy + "b/c"}, nullptr},
      {"{\"OTHER\": [\"a\"]}", {}, "ERROR: No key named \"SPACE\" in the json file: /PX/Base/KobiMDLs/mdls.json\n"},
      {"[\"a\"]", {}, "ERROR: The JSON file is not in the expected format: /PX/Base/KobiMDLs/mdls.json\n"},
      {"{\"SPACE\": \"a\"}", {}, "ERROR: The JSON file is not in the expected format: /PX/Base/KobiMDLs/mdls.json\n"},
      {nullptr, {}, "Failed to load JSON file: /PX/Base/KobiMDLs/mdls.json\n"},
  };
  // Legacy entries are not tested as packages.
  Package(legacy + "a", Meta("MicroDownload", "ID-a", "ProfileAccess=3\n"));
  for (const Case& c : cases) {
    if (c.json != nullptr)
      pxtest::WriteFile(legacy + "mdls.json", c.json);
    else
      pxtest::RemoveAll(legacy + "mdls.json");
    Host::ClearCapturedDebug();
    Host::ClearCapturedAsserts();
    // A new object per case, so no earlier result is carried along.
    OZM::CMicroDownloads mdls;
    EXPECT_EQ(c.paths, Raw(mdls.get(kPlayerID_0))) << (c.json ? c.json : "none");
    // Each failure mode leaves its own debug line, and none raises an assert.
    if (c.message != nullptr) { EXPECT_NE(std::string::npos, Host::CapturedDebugText().find(c.message)); }
    EXPECT_TRUE(Host::CapturedAsserts().empty());
  }
}

TEST(CatalogueConsumable, ListsUsableConsumablesWithoutPendingRequest) {
  // CurrProfile in settings.cfg picks the player whose access and inventory folder apply.
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000000\n");
  EnterCatalogueTitle();
  AddOns("Consumable");
  Package(kMdls + "AnMdl", Meta("MicroDownload", "ID-AnMdl", "ProductID=0x00170099\nDeviceAccess=1\n"));
  // AnMdl has type MicroDownload, so it is not listed. Consumable paths end in '/', unlike the
  // catalogue paths.
  EXPECT_EQ((std::vector<std::string>{kMdls + "Device/", kMdls + "Slots02/"}), Sorted(Raw(OZM::CConsumable::Get())));

  // A pending request named by the package id hides Device from player 0.
  pxtest::WriteFile(kInventory + "ID-Device.txt", "Command=RemoveFromInventory\n");
  EXPECT_EQ((std::vector<std::string>{kMdls + "Slots02/"}), Raw(OZM::CConsumable::Get()));
  // Another player has an inventory folder of its own.
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\n");
  // Profile 1 sees Slot1 instead of Slots02.
  EXPECT_EQ((std::vector<std::string>{kMdls + "Device/", kMdls + "Slot1/"}), Sorted(Raw(OZM::CConsumable::Get())));
}

// Receive empties ProfileAccess in the meta.inf and writes a RemoveFromInventory request.
// Afterwards the only consumable is no longer listed.
TEST(CatalogueConsumable, ReceiveWithdrawsAccessAndFilesTheRequest) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000000\n");
  EnterCatalogueTitle();
  Package(kMdls + "Gem", Meta("Consumable", "ID-Gem", "ProductID=0x00170099\nProfileAccess=0,1\n"));
  ASSERT_EQ(1u, OZM::CConsumable::Get().size());
  OZM::CConsumable::Receive(kMdls + "Gem/");
  EXPECT_EQ("Type=\"Consumable\"\nPackageID=\"ID-Gem\"\nVersion=\"1.0.0\"\nProductID=0x00170099\nProfileAccess=\n",
            pxtest::ReadFile(kMdls + "Gem/meta.inf"));
  EXPECT_EQ("Command=RemoveFromInventory\nValueConsumed=0x00000064\n", pxtest::ReadFile(kInventory + "ID-Gem.txt"));
  EXPECT_TRUE(OZM::CConsumable::Get().empty());

  // A request already there keeps its other keys.
  Package(kMdls + "Coin", Meta("Consumable", "ID-Coin", "DeviceAltPkgID=\"ALT-Coin\"\n"));
  // The request file is named by DeviceAltPkgID. Existing keys keep their place, ValueConsumed is
  // overwritten where it stands, and Command is appended.
  pxtest::WriteFile(kInventory + "ALT-Coin.txt", "Note=kept\nValueConsumed=0x00000001\n");
  // A path without the trailing '/' is accepted too.
  OZM::CConsumable::Receive(kMdls + "Coin");
  EXPECT_EQ("Note=kept\nValueConsumed=0x00000064\nCommand=RemoveFromInventory\n",
            pxtest::ReadFile(kInventory + "ALT-Coin.txt"));
}

// No meta.inf or folder is created for an empty or missing folder. The id containing "../" gets no
// request file, yet its ProfileAccess is still emptied.
TEST(CatalogueConsumable, ReceiveLeavesFoldersWithoutAPackageAlone) {
  pxtest::MakeDirs(kMdls + "Empty");
  OZM::CConsumable::Receive(kMdls + "Empty");
  OZM::CConsumable::Receive(kMdls + "Missing");
  Package(kMdls + "Escape", Meta("Consumable", "../../Escape", "ProfileAccess=0\n"));
  OZM::CConsumable::Receive(kMdls + "Escape");
  EXPECT_FALSE(pxtest::Exists(kMdls + "Empty/meta.inf"));
  EXPECT_FALSE(pxtest::Exists(kMdls + "Missing"));
  EXPECT_FALSE(pxtest::Exists(kInventory + ".txt"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Uploads/Escape.txt"));
  EXPECT_NE(std::string::npos, pxtest::ReadFile(kMdls + "Escape/meta.inf").find("ProfileAccess=\n"));
}
