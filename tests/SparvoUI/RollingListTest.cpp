// The rolling list on the real 2D library: the highlight between slots 1 and 2, texts rolling
// with wrap-around and placeholders, layout from any index, lists of fewer than three slots,
// and the background drawn at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Sparvo2D/CDrawManager.h>
#include <SparvoUI/CRollingList.h>
#include <SparvoUI/CStdButton.h>
#include "GLCallCounter.h"
#include "UITestSupport.h"

using BaseUI::CRollingList;

namespace {

// Each slot uses a 60 by 20 button actor written before every test.
class RollingList : public testing::Test {
 protected:
  void SetUp() override {
    uitest::InitContext();
    uitest::WriteButtonActor("slot.json", 60, 20);
  }
  // Slot i is placed at (10, 90 - 30 * i, 0): three slots sit at y 90, 60 and 30.
  static OZM::Value Json(int slots) {
    std::string items;
    for (int i = 0; i < slots; ++i) items += (i ? ", [10, " : "[10, ") + std::to_string(90 - 30 * i) + ", 0]";
    return uitest::Parse(
        std::string(R"({"Type": "StdRollingList", "TextureFile": "panel_full.png", "VisibleItems": [)") + items +
        R"(], "BasicButton": {"RsrcPath": ")" + uitest::kDir +
        R"(", "BtnJsonURL": "slot.json", "FontURL": "PXCurry.ttf", "FontSize": 10}})");
  }
  // Fill adds the key "k<i>" with the text "<i>", so the shown texts equal the item indices.
  static void Fill(CRollingList& list, int items) {
    for (int i = 0; i < items; ++i) list.AddRollingItem("k" + std::to_string(i), std::to_string(i));
  }
  // Shown joins the slots' caption texts with commas, in slot order.
  static std::string Shown(CRollingList& list) {
    std::string s;
    for (size_t i = 0; i < list.mSlots.size(); ++i) s += (i ? "," : "") + list.mSlots[i]->mpCaption->getText();
    return s;
  }
  // Lit gives one character per slot, "1" if that slot is highlighted.
  static std::string Lit(CRollingList& list) {
    std::string s;
    for (auto* slot : list.mSlots) s += slot->IsHighlighted() ? "1" : "0";
    return s;
  }
};

}  // namespace

TEST_F(RollingList, HighlightThenRoll) {
  OZM::Value json = Json(3);
  CRollingList list(json, nullptr);
  Fill(list, 5);
  // The highlight starts on slot 1 and moves within slots 1 and 2. Moving on from slot 2 rolls the
  // texts and advances mTopIndex instead.
  EXPECT_EQ("010", Lit(list));
  EXPECT_EQ(",,", Shown(list));  // nothing shown until laid out
  EXPECT_EQ((std::vector<Glib::ustring>{"k0", "k1", "k2", "k3", "k4"}), list.mKeys);
  list.HighlightNext();
  EXPECT_EQ("001", Lit(list));
  list.HighlightNext();
  EXPECT_EQ(1, list.mTopIndex);
  EXPECT_EQ("1,2,3", Shown(list));
  list.HighlightNext();
  EXPECT_EQ(2, list.mTopIndex);
  EXPECT_EQ("2,3,4", Shown(list));
  EXPECT_EQ("001", Lit(list));
  list.HighlightNext();
  list.HighlightNext();
  list.HighlightNext();  // top 4 wraps to 0
  EXPECT_EQ(0, list.mTopIndex);
  EXPECT_EQ("0,1,2", Shown(list));
  list.HighlightPrevious();
  EXPECT_EQ("010", Lit(list));
  list.HighlightPrevious();  // from slot 1 at top 0: the last text on top
  EXPECT_EQ(4, list.mTopIndex);
  EXPECT_EQ("4,0,1", Shown(list));
  uitest::DrawFrame("ui_rolling_list");
}

// LayoutTextEntries returns the index after the last text shown. A start of 4 wraps to show 4,0,1
// and returns 2, a start of 7 shows 2,3,4 and returns 5, and -1 and -2 both show 4,0,1.
TEST_F(RollingList, LayoutFromAnyIndex) {
  OZM::Value json = Json(3);
  CRollingList list(json, nullptr);
  Fill(list, 5);
  const struct {
    long start;
    const char* shown;
    long next;
  } cases[] = {{4, "4,0,1", 2}, {-1, "4,0,1", 2}, {0, "0,1,2", 3}, {7, "2,3,4", 5}, {-2, "4,0,1", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.next, list.LayoutTextEntries(c.start)) << c.start;
    EXPECT_EQ(c.shown, Shown(list)) << c.start;
  }
}

// With four slots and only two texts, the other two slots keep a " " placeholder, and placeholders
// roll through the slots like texts.
TEST_F(RollingList, PlaceholdersRollWithTheTexts) {
  OZM::Value json = Json(4);
  CRollingList list(json, nullptr);
  Fill(list, 2);  // two of four placeholders replaced
  list.LayoutTextEntries(0);
  EXPECT_EQ("0,1, , ", Shown(list));
  list.HighlightNext();
  list.HighlightNext();
  EXPECT_EQ("1, , ,0", Shown(list));
}

// Lists of 0, 1 and 2 slots go through moves, layout, Draw and copying. With two slots the
// highlight ends on slot 1.
TEST_F(RollingList, FewerThanThreeSlots) {
  for (int slots : {0, 1, 2}) {
    OZM::Value json = Json(slots);
    CRollingList list(json, nullptr);
    Fill(list, 4);
    for (int i = 0; i < 4; ++i) list.HighlightNext();
    for (int i = 0; i < 6; ++i) list.HighlightPrevious();
    list.LayoutTextEntries(-1);
    list.Draw();
    if (slots == 2) { EXPECT_EQ("01", Lit(list)); }
    CRollingList copy(list);
    EXPECT_EQ(list.mSlots.size(), copy.mSlots.size());
  }
}

// GLCallCounter counts draw calls, so exactly one draw shows the background is drawn at once by
// Draw itself.
TEST_F(RollingList, BackgroundIsDrawnAtOnceAndCopiesOwnTheirSlots) {
  OZM::Value json = Json(3);
  CRollingList list(json, nullptr);
  gltest::ResetCalls();
  list.Draw();
  EXPECT_EQ(1, gltest::Calls().draws());  // the background; the slots wait for the draw manager
  Fill(list, 3);
  list.LayoutTextEntries(0);
  CRollingList copy(list);
  for (size_t i = 0; i < list.mSlots.size(); ++i) EXPECT_NE(list.mSlots[i], copy.mSlots[i]);
  EXPECT_EQ("0,1,2", Shown(copy));
  OZM::Value other = Json(4);
  CRollingList target(other, nullptr);
  target = list;
  // The target takes the source's 3 slots instead of keeping its own 4.
  EXPECT_EQ(3u, target.mSlots.size());
  EXPECT_EQ("0,1,2", Shown(target));
}
