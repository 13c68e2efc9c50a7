// The scrolling list on the real 2D library: gliding steps from the pitch, recycling ten
// items through four slots both ways, pending highlights, ends, the scroll thumb and arrows,
// the two assertions, and lists too small to scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SparvoUI/CScrollingList.h>
#include <SparvoUI/CStdButton.h>
#include <SparvoUI/CStdImgHolder.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "UITestSupport.h"

using BaseUI::CScrollingList;

namespace {

// Each test gets a fresh 2D context, and the files that the list JSON names are written first:
// slot.json (a 60 x 20 button actor) and a 4 x 4 yellow thumb.png. These files must exist before
// any CScrollingList constructor reads them.
class ScrollingList : public testing::Test {
 protected:
  void SetUp() override {
    uitest::InitContext();
    // slot.json serves as the BtnJsonURL of every slot and of both arrow buttons in Controls.
    uitest::WriteButtonActor("slot.json", 60, 20);
    // thumb.png is the texture for all three thumb pieces and for the icon in the assertion test.
    uitest::WriteSolidPNG(std::string(uitest::kDir) + "thumb.png", 4, 4, tColor{255, 255, 0, 255});
  }
  // N slots from y0 down by the pitch; extra keys appended.
  static OZM::Value Json(int n, int y0, int pitch, const std::string& extra = "") {
    std::string slots;
    // Slot i sits at y0 - i * pitch, so n 3, y0 200 and pitch 40 give "[10, 200, 0], [10, 160, 0],
    // [10, 120, 0]". n 0 leaves "VisibleItems" empty.
    for (int i = 0; i < n; ++i) slots += (i ? ", [10, " : "[10, ") + std::to_string(y0 - i * pitch) + ", 0]";
    // extra is spliced in just before the closing brace, so it must begin with a comma, as
    // Controls and the icons string do.
    return uitest::Parse(
        std::string(R"({"Type": "StdScrollingList", "TextureFile": "panel_full.png", "VisibleItems": [)") + slots +
        R"(], "BasicButton": {"RsrcPath": ")" + uitest::kDir +
        R"(", "BtnJsonURL": "slot.json", "FontURL": "PXCurry.ttf", "FontSize": 10})" + extra + "}");
  }
  // The arrows sit at x 90, with the top arrow at y 210 and the bottom one at y 40. The thumb
  // pieces sit at x 150, with the top at y 200, the middle at y 0 and the bottom at y 60. heights
  // is passed through as text, so tests can give two entries or zeros.
  static std::string Controls(const char* heights = "[6, 4, 6]") {
    const std::string thumb =
        std::string(R"({"RsrcPath": ")") + uitest::kDir + R"(", "TextureURL": "thumb.png", "Pos": [150, )";
    const std::string arrow =
        std::string(R"({"RsrcPath": ")") + uitest::kDir + R"(", "BtnJsonURL": "slot.json", "Pos": [)";
    return R"(, "ButtonScrollTop": )" + arrow + R"(90, 210, 0]}, "ButtonScrollBottom": )" + arrow +
           R"(90, 40, 0]}, "ScrollThumbTop": )" + thumb + R"(200, 0]}, "ScrollThumbMiddle": )" + thumb +
           R"(0, 0]}, "ScrollThumbBottom": )" + thumb + R"(60, 0]}, "ScrollThumbHeights": )" + heights;
  }
  static void Fill(CScrollingList& list, int items) {
    // Items are appended after any already present, so a second call extends the list rather than
    // replacing it.
    for (int i = 0; i < items; ++i) list.AddItem("", "Item " + std::to_string(i));
  }
  // Draws until the list rests; the top-y changes of the frames.
  static std::vector<int> Settle(CScrollingList& list) {
    std::vector<int> steps;
    // Frame 0 always draws, so a list with no target still gets one Draw. The loop stops once
    // mTarget is -1 or after 200 frames.
    for (int frame = 0; frame < 200 && (frame == 0 || list.mTarget >= 0); ++frame) {
      const int before = list.mTopY;
      list.Draw();
      // Only frames that moved the content are recorded, so a glide of 40 at 8 a frame yields five
      // entries of 8.
      if (list.mTopY != before) steps.push_back(list.mTopY - before);
    }
    // Fails if the 200-frame cap, rather than the list reaching its target, ended the loop.
    EXPECT_EQ(-1, list.mTarget);
    return steps;
  }
  // The highlighted item is shown, highlighted and fully visible.
  static void ExpectShown(CScrollingList& list, int item) {
    // ASSERT in a void helper returns from the helper only; the calling test keeps running.
    ASSERT_EQ(item, list.HighlightedItem());
    const int slot = list.SlotForItem(item);
    ASSERT_GE(slot, 0) << item;
    EXPECT_TRUE(list.mSlots[slot]->IsHighlighted()) << item;
    EXPECT_EQ("Item " + std::to_string(item), list.mSlots[slot]->mpCaption->getText());
    // The slot's y must equal the item's bottom, and that bottom must lie between the last full
    // row and the top slot.
    EXPECT_EQ(list.BottomOfItem(item), list.mSlots[slot]->getY());
    EXPECT_LE(list.mLastFullY, list.BottomOfItem(item));
    EXPECT_GE(list.mTopSlotY, list.BottomOfItem(item));
  }
};

}  // namespace

TEST_F(ScrollingList, GlidesAFifthOfThePitchPerFrameToTheLastFullRow) {
  for (int pitch : {40, 42}) {
    OZM::Value json = Json(4, 200, pitch);
    CScrollingList list(json, nullptr);
    Fill(list, 10);
    EXPECT_EQ(200, list.mTopSlotY);
    // Of four slots, the third (index 2) is the last full row: 200 - 80 = 120 for pitch 40. The
    // fourth slot is the spare below the view.
    EXPECT_EQ(200 - 2 * pitch, list.mLastFullY);
    // Item 3 starts one pitch below the last full row, so reaching it takes exactly one pitch of
    // glide.
    for (int i = 0; i < 3; ++i) list.HighlightNext();
    std::vector<int> want;
    // The step is pitch / 5 with the remainder last: 42 gives 42, 34, 26, 18, 10, 2, so the steps
    // are five of 8 and then 2.
    for (int left = pitch; left > 0; left -= pitch / 5) want.push_back(std::min(left, pitch / 5));
    EXPECT_EQ(want, Settle(list)) << pitch;  // content moves up: 40 five of 8; 42 five of 8 and 2
    EXPECT_EQ(list.mLastFullY, list.BottomOfItem(3));
    ExpectShown(list, 3);
  }
}

TEST_F(ScrollingList, TenItemsThroughFourSlotsBothWays) {
  // The slots lie at 95, 67, 39 and 11, so the last full row is at 39.
  OZM::Value json = Json(4, 95, 28);  // on the surface, for the picture
  CScrollingList list(json, nullptr);
  Fill(list, 10);
  ExpectShown(list, 0);
  // Before any scroll, the spare fourth slot already holds the next item.
  EXPECT_EQ("Item 3", list.mSlots[3]->mpCaption->getText());  // the spare slot, below the view
  // Past the third slot, each step reuses a slot for a newly shown item.
  for (int item = 1; item < 10; ++item) {
    list.HighlightNext();
    Settle(list);
    ExpectShown(list, item);
  }
  EXPECT_EQ(list.mLastFullY, list.BottomOfItem(9));
  // No glide starts at the end, so mTarget stays -1.
  list.HighlightNext();  // the last item: nothing
  EXPECT_EQ(-1, list.mTarget);
  ExpectShown(list, 9);
  // Saves this frame as the ui_scrolling_list picture.
  uitest::DrawFrame("ui_scrolling_list");
  for (int item = 8; item >= 0; --item) {
    list.HighlightPrevious();
    Settle(list);
    ExpectShown(list, item);
  }
  EXPECT_EQ(0, list.mTopItem);
  // Back at the top, item 0's bottom is again the top slot's 95.
  EXPECT_EQ(95, list.BottomOfItem(0));
  list.HighlightPrevious();  // item 0: nothing
  EXPECT_EQ(-1, list.mTarget);
  ExpectShown(list, 0);
}

TEST_F(ScrollingList, PendingHighlightIsShownWhenTheItemScrollsIn) {
  OZM::Value json = Json(4, 200, 40);
  CScrollingList list(json, nullptr);
  Fill(list, 10);
  // Item 6 is in no slot yet (slots hold 0 to 3). The highlight is therefore only recorded as
  // pending, although HighlightedItem already reports it.
  list.HighlightItem(6);
  EXPECT_EQ(6, list.mPendingHighlight);
  EXPECT_EQ(6, list.HighlightedItem());
  for (auto* slot : list.mSlots) EXPECT_FALSE(slot->IsHighlighted());
  list.MakeItemFullyVisible(6);
  // The glide brings item 6 into a slot, and that is when the pending highlight is applied and
  // cleared.
  Settle(list);
  EXPECT_EQ(-1, list.mPendingHighlight);
  ExpectShown(list, 6);
}

TEST_F(ScrollingList, EmptyListAndSlotsPastTheEnd) {
  OZM::Value json = Json(4, 200, 40);
  CScrollingList list(json, nullptr);
  // With no items, both moves leave the highlight at 0 and set no target.
  list.HighlightNext();
  list.HighlightPrevious();
  EXPECT_EQ(0, list.HighlightedItem());
  EXPECT_EQ(-1, list.mTarget);
  list.Draw();
  Fill(list, 2);
  EXPECT_EQ(0, list.HighlightedItem());
  // Slot 2 has no item among the two, so it stays hidden.
  EXPECT_FALSE(list.mSlots[2]->IsVisible());  // slots show once they get a real item
  // Item 5 is beyond the two items, so the slot gets a blank caption and stays hidden.
  list.PutItemInSlot(5, 2);
  EXPECT_EQ(" ", list.mSlots[2]->mpCaption->getText());
  EXPECT_FALSE(list.mSlots[2]->IsVisible());
}

TEST_F(ScrollingList, ThumbFromTheItemsAtTheFirstFrame) {
  // Track: T 200 - B 60 + hTop 6 = 146 pixels.
  struct Case {
    int items;
    int length;   // of the thumb
    // For 43 this is 30 / 4 + 1 = 8, and for 109 it is 96 / 4 + 1 = 25.
    int middles;  // (length - 12 - 1) / 4 + 1
  };
  for (const Case& c : {Case{10, 43, 8}, Case{4, 109, 25}}) {
    OZM::Value json = Json(4, 200, 40, Controls());
    CScrollingList list(json, nullptr);
    Fill(list, c.items);
    list.Draw();
    ASSERT_TRUE(list.mpThumbTop);
    EXPECT_EQ(tFixed::FromInt(200 + 6 - c.length), list.mpThumbBottom->GetPosition().y) << c.items;
    EXPECT_EQ(static_cast<size_t>(c.middles), list.mThumbMiddles.size());
    EXPECT_EQ(146 - c.length, list.mThumbTravel);
    // Five more items are added after the first Draw, and the thumb keeps its first-frame size.
    Fill(list, 5);  // later items change nothing
    list.Draw();
    EXPECT_EQ(tFixed::FromInt(200 + 6 - c.length), list.mpThumbBottom->GetPosition().y);
    EXPECT_EQ(static_cast<size_t>(c.middles), list.mThumbMiddles.size());
  }
  // Ten items: the first middle piece just under the top, then down to the end.
  OZM::Value json = Json(4, 200, 40, Controls());
  CScrollingList list(json, nullptr);
  Fill(list, 10);
  list.Draw();
  EXPECT_EQ(tFixed::FromInt(196), list.mThumbMiddles.front()->GetPosition().y);
  for (int i = 0; i < 9; ++i) {
    list.HighlightNext();
    Settle(list);
  }
  // At item 9 the offset is the whole travel, 146 - 43 = 103, and the top piece has moved down
  // from 200 to 97.
  EXPECT_EQ(103, list.mThumbOffset);
  EXPECT_EQ(tFixed::FromInt(200 - 103), list.mpThumbTop->GetPosition().y);
}

TEST_F(ScrollingList, ArrowsLightWithoutAThumb) {
  OZM::Value json = Json(4, 200, 40, Controls());
  CScrollingList list(json, nullptr);
  Fill(list, 2);
  // The first frame sees two items against four slots, so no thumb is made. The eight items added
  // later do not create one either.
  list.Draw();  // fewer items than slots: no thumb
  Fill(list, 8);
  for (int i = 0; i < 3; ++i) list.HighlightNext();
  list.Draw();
  EXPECT_FALSE(list.mpThumbTop);
  // While the list glides toward item 3, the down arrow is lit and the up arrow is not.
  EXPECT_TRUE(list.mpScrollDown->IsHighlighted());
  EXPECT_FALSE(list.mpScrollUp->IsHighlighted());
  Settle(list);
  EXPECT_FALSE(list.mpScrollDown->IsHighlighted());
  list.HighlightItem(0);
  list.MakeItemFullyVisible(0);
  list.Draw();
  // The jump back to item 0 glides upward, so now only the up arrow is lit.
  EXPECT_TRUE(list.mpScrollUp->IsHighlighted());
  EXPECT_FALSE(list.mpScrollDown->IsHighlighted());
}

TEST_F(ScrollingList, AssertsOnIconsAndThumbHeights) {
  // Gives one icon position against three slots.
  const std::string icons = std::string(R"(, "BasicIcon": {"RsrcPath": ")") + uitest::kDir +
                            R"(", "TextureURL": "thumb.png"}, "IconPositions": [[0, 0, 0]])";
  const struct {
    std::string extra;
    const char* text;
  } cases[] = {
      {icons,
       "Must have same number of icons as buttons in Scrolling List\n (line 55 in "
       "SparvoUI/Src/UISystem/CScrollingList)"},
      {Controls("[6, 4]"),
       "In Scrolling List, ScrollThumbHeights must have top, middle, and bottom\n (line 62 in "
       "SparvoUI/Src/UISystem/CScrollingList)"},
  };
  for (const auto& c : cases) {
    // Asserts from the previous case are cleared so each construction is counted alone.
    Plovix::Tessel::Host::ClearCapturedAsserts();
    OZM::Value json = Json(3, 200, 40, c.extra);
    CScrollingList list(json, nullptr);
    // Each bad JSON raises exactly one assert, and construction still completes.
    ASSERT_EQ(1u, Plovix::Tessel::Host::CapturedAsserts().size());
    EXPECT_NE(std::string::npos, Plovix::Tessel::Host::CapturedAsserts()[0].find(c.text));
    Fill(list, 6);  // and the list still works
    list.HighlightNext();
    Settle(list);
  }
}

TEST_F(ScrollingList, ListsTooSmallToScrollStaySafe) {
  const struct {
    const char* name;
    int slots, pitch;
    const char* heights;
    bool reaches;  // the target ends fully visible
  } cases[] = {
      {"no slots", 0, 40, "[6, 4, 6]", false},      {"one slot", 1, 40, "[6, 4, 6]", false},
      {"pitch 0", 3, 0, "[6, 4, 6]", false},        {"negative pitch", 3, -40, "[6, 4, 6]", false},
      {"pitch 3 steps 1", 4, 3, "[6, 4, 6]", true}, {"no middle height", 4, 40, "[6, 0, 6]", true},
      {"no end heights", 4, 40, "[0, 4, 0]", true},
  };
  for (const auto& c : cases) {
    OZM::Value json = Json(c.slots, 200, c.pitch, Controls(c.heights));
    CScrollingList list(json, nullptr);
    Fill(list, 6);
    for (int i = 0; i < 5; ++i) list.HighlightNext();
    Settle(list);
    if (c.reaches) { EXPECT_EQ(list.mLastFullY, list.BottomOfItem(5)) << c.name; }
    // Any heights other than the three positive defaults leave the list with no thumb.
    if (std::string(c.heights) != "[6, 4, 6]") { EXPECT_FALSE(list.mpThumbTop) << c.name; }
    // The copy constructor must carry over the same number of slots, even for these degenerate
    // lists.
    CScrollingList copy(list);
    EXPECT_EQ(list.mSlots.size(), copy.mSlots.size());
  }
}
