// PX.CThemes over theme packs in the downloads folder: the default pack first, which packs
// qualify, and what a pack's "ThemesOrder.json" contributes.
#include <gtest/gtest.h>

#include <map>

#include "ContentSupport.h"

using recordtest::Described;

namespace {
// Builds a theme pack under the downloads folder and returns the package folder that Write
// reports. The product id defaults to the one the tests treat as qualifying. An empty `order`
// writes no ThemesOrder.json at all.
std::string Pack(const std::string& folder, const std::string& order, const std::string& meta = "",
                 const std::string& productId = "0x1F1E0002") {
  pkgtree::Package p;
  p.folder = folder;
  p.id = "THM-" + folder;
  p.name = folder;
  p.type = "Theme";
  p.icon = "";
  p.appSo = "";
  p.meta = "ProductID=" + productId + "\n" + meta;
  if (!order.empty()) p.files["ThemesOrder.json"] = order;
  return pkgtree::Write(contenttest::kDownloads, p);
}

class Themes : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Each test runs as player 0.
    recordtest::SelectPlayer(0);
  }
  std::string Get() { return Described(host, host.Call("PX.CThemes", "get")); }
};
}  // namespace

TEST_F(Themes, TheDefaultPackComesFirstAndTakesNoOtherPlace) {
  const std::vector<std::string> names = {"P1", "P2", "P3"};
  std::map<std::string, std::string> folders;
  // Each pack lists two images, "<name>a.png" and "<name>b.png". `folders` maps a name to the
  // folder returned for it.
  for (const std::string& name : names) folders[name] = Pack(name, "[\"" + name + "a.png\", \"" + name + "b.png\"]");
  // The expectation follows the order readdir meets the packs, not alphabetical order. For
  // example, with a scan order of P2,P3,P1, P1 is the default and the expected pack order is
  // P1,P3,P2.
  const std::vector<std::string> order = contenttest::DirectoryOrder(contenttest::kDownloads);
  ASSERT_EQ(3u, order.size());
  // The last pack in directory order is the default: it and the first swap places.
  pxtest::WriteFile("/PX/Base/SlatAssets/Data/AppPaths.json", "{\"DefaultThemesPack\": \"" + folders[order[2]] + "\"}");
  std::string expected = "[";
  for (const std::string& name : {order[2], order[1], order[0]}) {
    expected += (expected.size() > 1 ? "," : "") + std::string("\"") + folders[name] + "/" + name + "a.png\",\"" +
                folders[name] + "/" + name + "b.png\"";
  }
  // Comparing host counts before and after shows that get leaves no extra script values behind.
  const HostCounts before = CountsOf(host);
  EXPECT_EQ(expected + "]", Get());
  EXPECT_EQ(before, CountsOf(host));
  EXPECT_EQ(1, recordtest::Traced("PX_CThemes::get()\n", 5));
}

TEST_F(Themes, OnlyArraysOfQualifyingPacksContribute) {
  // The player is profile 2 and the locale is de-de. "Shown" excludes only fr-fr, so it stays.
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000002\nLocale=de-de\n");
  const std::string shown = Pack("Shown", "[\"x.png\"]", "LocaleExclude=fr-fr\n");
  // Each pack after "Shown" is kept out for one reason: an object root, an empty array, no order
  // file, unparsable JSON, another product id, an excluded locale, or a "doom" file in its folder.
  Pack("ObjectRoot", "{\"a\": \"y.png\"}");
  Pack("EmptyArray", "[]");
  Pack("NoOrder", "");
  Pack("Broken", "[\"z.png\"");
  Pack("OtherProduct", "[\"o.png\"]", "", "0x1F1E0003");
  Pack("Excluded", "[\"e.png\"]", "LocaleExclude=de-de\n");
  pxtest::WriteFile(Pack("Doomed", "[\"d.png\"]") + "/doom", "");
  EXPECT_EQ("[\"" + shown + "/x.png\"]", Get());
}

TEST_F(Themes, NoPacksGiveAnEmptyArray) {
  // With the downloads folder gone entirely, get still answers with an empty array.
  pxtest::RemoveAll("/PX/Bulk/Downloads");
  EXPECT_EQ("[]", Get());
}
