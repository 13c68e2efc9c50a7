// The scrolling list's frame: one gliding step with slot recycling, the arrows and the
// scroll thumb, which the first frame builds.
#include <GLES/gl.h>

#include <algorithm>

#include <SparvoJSON/SystemData.h>
#include <SparvoUI/CScrollingList.h>
#include <SparvoUI/CStdButton.h>
#include <SparvoUI/CStdImgHolder.h>
#include "ScrollingListGeometry.h"
#include "WidgetJson.h"

namespace BaseUI {

namespace {

tVect3 Up(int32_t pixels) { return tVect3{tFixed(), tFixed::FromInt(pixels), tFixed()}; }

OZM::Value ThumbJson(const OZM::Value& list, const char* key) {
  OZM::Value part = json::Member(list, key);
  if (!part.isObject()) part = OZM::Value(OZM::objectValue);
  if (!part.isMember("RsrcPath")) part["RsrcPath"] = CSystemData::Instance()->GetCustomizedArtPath();
  return part;
}

}  // namespace

// The first frame runs FinishInit once, so the thumb is built after the list is set up. The z
// translation by 38 is undone after the slots draw, so later drawing starts at the same depth.
void CScrollingList::Draw() {
  if (!mFinished) {
    FinishInit();
    mFinished = true;
  }
  glTranslatex(0, 0, 38);
  Scroll();
  for (CStdButton* slot : mSlots) slot->Draw();
  glTranslatex(0, 0, -38);
}

// A slot's icon holder moves with its button. The size check skips slots that have no holder.
void CScrollingList::MoveSlot(int slot, int dy) {
  mSlots[slot]->MoveBy(Up(dy));
  if (mHasIcons && slot < static_cast<int>(mIconHolders.size())) mIconHolders[slot]->MoveBy(Up(dy));
}

// Each frame moves every slot at most mStep toward the target item. A negative mTarget means no
// motion is pending.
void CScrollingList::Scroll() {
  if (mTarget < 0) return;
  // Without a positive pitch there is nothing to glide through.
  if (mStep <= 0 || mSlotCount <= 0) {
    TargetReached();
    return;
  }
  // If the target's bottom is above mTopSlotY, the list moves by a negative delta; if it is below
  // mLastFullY, by a positive one; in between, the item is in view and TargetReached ends the
  // motion.
  const int32_t b = BottomOfItem(mTarget);
  int64_t distance;
  int direction;
  if (b > mTopSlotY) {
    distance = static_cast<int64_t>(b) - mTopSlotY;
    direction = -1;
  } else if (b < mLastFullY) {
    distance = static_cast<int64_t>(mLastFullY) - b;
    direction = 1;
  } else {
    TargetReached();
    return;
  }
  // The step is capped by the remaining distance. With mStep 8 and distance 20, the frames move by
  // 8, 8 and then 4.
  const int32_t delta = static_cast<int32_t>(direction * std::min<int64_t>(distance, mStep));
  const int64_t newTop = static_cast<int64_t>(mTopY) + delta;
  // The ring is the height of all slots: the 64-bit product, wrapped to 32 bits.
  const int32_t ring = scrolling::Wrap(static_cast<int64_t>(mSlotCount) * mPitch);
  // If the top would fall below mTopSlotY, the slot before the base is lifted by a ring to the top
  // and shows the item before mTopItem. With base 0 and 5 slots, that is slot 4. Only one slot is
  // recycled per frame.
  if (newTop < mTopSlotY) {
    const int s = (mBaseSlot + mSlotCount - 1) % mSlotCount;
    MoveSlot(s, ring);
    mBaseSlot = s;
    mTopItem -= 1;
    mTopY = scrolling::Wrap(static_cast<int64_t>(mTopY) + mPitch);
    PutItemInSlot(mTopItem, s);
  } else if (newTop > static_cast<int64_t>(mTopSlotY) + mPitch) {
    const int s = mBaseSlot;
    MoveSlot(s, scrolling::Wrap(-static_cast<int64_t>(ring)));
    mBaseSlot = (mBaseSlot + 1) % mSlotCount;
    mTopItem += 1;
    mTopY = scrolling::Wrap(static_cast<int64_t>(mTopY) - mPitch);
    PutItemInSlot(mTopItem + mSlotCount - 1, s);
  }
  // All slots move by delta after recycling, so the recycled slot moves too.
  for (int s = 0; s < static_cast<int>(mSlots.size()); ++s) MoveSlot(s, delta);
  mTopY = scrolling::Wrap(static_cast<int64_t>(mTopY) + delta);

  // The up arrow is lit while the delta is negative and the down arrow while it is positive.
  if (!mHasScrollControls) return;
  if (mpScrollUp) mpScrollUp->SetHighlight(direction < 0);
  if (mpScrollDown) mpScrollDown->SetHighlight(direction > 0);

  if (mThumbTravel <= 0 || mItemCount <= 0) return;
  // "above" is how far item 0 lies past the top line; "below" is how far the last item lies past
  // the bottom line.
  const int64_t above = std::max<int64_t>(static_cast<int64_t>(BottomOfItem(0)) - mTopSlotY, 0);
  const int64_t below = std::max<int64_t>(static_cast<int64_t>(mLastFullY) - BottomOfItem(mItemCount - 1), 0);
  if (above <= 0 && below <= 0) return;
  // The thumb's offset is its share of the travel. With above 30, below 90 and travel 200, the
  // offset is 50. The pieces move by the old offset minus the new one.
  const int32_t offset =
      static_cast<int32_t>(static_cast<double>(above) / static_cast<double>(above + below) * mThumbTravel);
  const int32_t d = mThumbOffset - offset;
  mThumbOffset = offset;
  if (mpThumbTop) mpThumbTop->MoveBy(Up(d));
  for (const auto& middle : mThumbMiddles) middle->MoveBy(Up(d));
  if (mpThumbBottom) mpThumbBottom->MoveBy(Up(d));
}

void CScrollingList::FinishInit() {
  // The thumb is built only when scroll controls are on and the items at least fill the slots.
  // Missing heights read as 0.
  if (!mHasScrollControls || mItemCount < mSlotCount || mItemCount <= 0) return;
  const OZM::Value& heights = json::Member(mListJson, "ScrollThumbHeights");
  const int32_t hTop = json::IntAt(heights, 0), hMid = json::IntAt(heights, 1), hBot = json::IntAt(heights, 2);
  // A thumb needs pieces of some height: without them it could not be laid out.
  if (hMid <= 0 || static_cast<int64_t>(hTop) + hBot <= 0) return;
  mpThumbTop.reset(new CStdImgHolder(ThumbJson(mListJson, "ScrollThumbTop")));
  mpThumbBottom.reset(new CStdImgHolder(ThumbJson(mListJson, "ScrollThumbBottom")));
  const tFixed T = mpThumbTop->GetPosition().y, B = mpThumbBottom->GetPosition().y;
  // The track runs from the bottom piece's y to the top piece's y plus hTop, in whole pixels.
  const int32_t track = (T - B + tFixed::FromInt(hTop)).raw() >> 16;
  const int32_t visible = std::min(mSlotCount - 1, mItemCount);
  // The thumb's length is its share of the visible slots. With 6 slots, 20 items and a track of
  // 300: visible is 5, so the length is 75, and never less than hTop + hBot.
  int64_t length = static_cast<int64_t>(static_cast<double>(visible) / mItemCount * track);
  length = std::max<int64_t>(length, static_cast<int64_t>(hTop) + hBot);
  const int64_t middleLength = length - hTop - hBot;
  // The middle count is the ceiling of middleLength / hMid. With 55 and 20, that gives 3 middles
  // and an overhang of 5. With hTop = hBot, the lift is 2.
  const int64_t middles = (middleLength - 1) / hMid + 1;
  if (middles > 0) {
    const int64_t overhang = static_cast<int64_t>(hMid) * middles - middleLength;
    const int32_t lift =
        static_cast<int32_t>(static_cast<double>(overhang) * hTop / (static_cast<double>(hTop) + hBot));
    // The middles start hMid below the top piece, raised by the lift, and each next one is hMid
    // lower. At most 4096 are made.
    int32_t y = (T - tFixed::FromInt(hMid) + tFixed::FromInt(lift)).raw() >> 16;
    for (int64_t i = 0; i < middles && i < 4096; ++i) {
      boost::shared_ptr<CStdImgHolder> middle(new CStdImgHolder(ThumbJson(mListJson, "ScrollThumbMiddle")));
      const tVect3 at = middle->GetPosition();
      middle->MoveTo(tVect3{at.x, tFixed::FromInt(y), at.z});
      mThumbMiddles.push_back(middle);
      y = scrolling::Wrap(static_cast<int64_t>(y) - hMid);
    }
  }
  // The bottom piece ends at T + hTop - length.
  mpThumbBottom->MoveBy(tVect3{tFixed(), T - B + tFixed::FromInt(scrolling::Wrap(hTop - length)), tFixed()});
  // The travel is the track left over; the offset restarts at 0 to match Scroll's difference.
  mThumbTravel = scrolling::Wrap(track - length);
  mThumbOffset = 0;
}

}  // namespace BaseUI
