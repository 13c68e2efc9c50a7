// PX.CMicroDownloads and PX.CConsumable over the running title's add-on packages.
#include <gtest/gtest.h>

#include <SparvoJSON/SystemData.h>
#include "ContentSupport.h"

using recordtest::Described;

namespace {
// Folder into which Receive writes an "<package id>.txt" entry for the received add-on; the last
// test checks that the folder is never created when no path is passed.
const std::string kInventory = "/PX/Bulk/Data/Uploads/1/WEK3-0x0017000C-999999/";  // player 1, platform type 2

// The running title and add-ons of `kind` for it: one for every player, one for slot 1 only.
void TitleWithAddOns(const std::string& kind) {
  // The running title's meta carries the same ProductID as both add-ons, and its path is made the
  // current title path before the add-ons are written.
  pkgtree::Package title = pkgtree::App("Space", "APP-Space", "Space");
  title.meta = "ProductID=0x00170099\n";
  pkgtree::WriteProgram(title);
  CSystemData::Instance()->SetCurrentTitlePath("/PX/Bulk/ProgramFiles/Space/");
  for (const char* slot : {"Everyone", "Slot1"}) {
    pkgtree::Package p;
    p.folder = slot;
    p.id = std::string("ID-") + slot;
    p.type = kind;
    p.icon = "";
    p.appSo = "";
    // "Everyone" is open through deviceAccess "1". "Slot1" has no deviceAccess and lists only
    // profile 1 in ProfileAccess, so it should reach player 1 alone.
    p.deviceAccess = std::string(slot) == "Everyone" ? "1" : "";
    p.meta = std::string("ProductID=0x00170099\n") + (std::string(slot) == "Slot1" ? "ProfileAccess=1\n" : "");
    pkgtree::Write(contenttest::kDownloads, p);
  }
}

class AddOns : public PluginTest {};
}  // namespace

// Player 2 sees just the open package. Player 1 sees both, but their order is not asserted, so
// each name is searched for. The trace is expected once per get call, which makes two.
TEST_F(AddOns, MicroDownloadsOfTheSettingsPlayer) {
  PX_REQUIRE_PLATFORM("Tamsel", 2);
  TitleWithAddOns("MicroDownload");
  recordtest::SelectPlayer(2);
  EXPECT_EQ("[\"" + contenttest::kDownloads + "Everyone\"]", Described(host, host.Call("PX.CMicroDownloads", "get")));
  recordtest::SelectPlayer(1);
  const std::string both = Described(host, host.Call("PX.CMicroDownloads", "get"));
  EXPECT_NE(std::string::npos, both.find("Slot1")) << both;
  EXPECT_NE(std::string::npos, both.find("Everyone")) << both;
  EXPECT_EQ(2, recordtest::Traced("PX_CMicroDownloads::get()\n", 5));
}

// Receive returns nothing. It empties the package's ProfileAccess value in meta.inf and writes the
// player's inventory entry named after the package id. Because of that, a second Get no longer
// lists "Slot1/".
TEST_F(AddOns, ConsumablesAreListedAndReceivedOnce) {
  PX_REQUIRE_PLATFORM("Tamsel", 2);
  TitleWithAddOns("Consumable");
  recordtest::SelectPlayer(1);
  const std::string listed = Described(host, host.Call("PX.CConsumable", "Get"));
  EXPECT_NE(std::string::npos, listed.find("Slot1/")) << listed;
  EXPECT_EQ(1, recordtest::Traced("ConsumablePlugin::Get()\n", 5));

  EXPECT_EQ("<unset>",
            Described(host, host.Call("PX.CConsumable", "Receive", {host.String(contenttest::kDownloads + "Slot1/")})));
  EXPECT_NE(std::string::npos, pxtest::ReadFile(contenttest::kDownloads + "Slot1/meta.inf").find("ProfileAccess=\n"));
  EXPECT_NE("", pxtest::ReadFile(kInventory + "ID-Slot1.txt"));
  const std::string after = Described(host, host.Call("PX.CConsumable", "Get"));
  EXPECT_EQ(std::string::npos, after.find("Slot1/")) << after;
  EXPECT_EQ(1, recordtest::Traced("ConsumablePlugin::Recieve()\n", 5));
}

TEST_F(AddOns, ReceiveWithoutAFolderStoresNothingAndWritesNothing) {
  PX_REQUIRE_PLATFORM("Tamsel", 2);
  TitleWithAddOns("Consumable");
  recordtest::SelectPlayer(1);
  // meta.inf is read before the call so the next lines can show that the call left it byte for
  // byte unchanged.
  const std::string meta = pxtest::ReadFile(contenttest::kDownloads + "Slot1/meta.inf");
  // With no argument at all, Receive only emits the "nothing passed as path" trace.
  EXPECT_EQ("<unset>", Described(host, host.Call("PX.CConsumable", "Receive")));
  EXPECT_EQ(1, recordtest::Traced("nothing passed as path, ignore\n", 1));
  EXPECT_EQ(meta, pxtest::ReadFile(contenttest::kDownloads + "Slot1/meta.inf"));
  EXPECT_FALSE(pxtest::Exists(kInventory));
}
