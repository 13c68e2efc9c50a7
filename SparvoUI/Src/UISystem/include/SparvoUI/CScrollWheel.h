// BaseUI::CScrollWheel: five positions on an arc showing the current item and its neighbours
// as text or icons, turned 9 degrees a frame by MoveUp and MoveDown, with click and limit
// sounds and four panel widgets of its screen kept in step.
#pragma once
#include <vector>

#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CBillboard.h>
#include <Sparvo2D/CText.h>
#include <SparvoUI/CBaseComponent.h>
#include "Plovix/Tessel/AudioMPI.h"

class CBaseScreen;

namespace BaseUI {

class CStdImgHolder;
class CStdLabel;

// One wheel item; the wheel owns it once added.
struct SPARVOUI_API CIWheelData {
  int32_t mKind;  // 0 follows "UseText", 1 text, others icon
  Glib::ustring mIconFile;
  Glib::ustring mText;
  Glib::ustring mPanelTexture;
  Glib::ustring mPanelText;
  Glib::ustring mIconText;
  Glib::ustring mCenterIcon;
};

// One of the five positions.
class SPARVOUI_API CWheelButton {
 public:
  // Both elements are created here; a copy gets copies of them.
  CWheelButton();
  CWheelButton(const CWheelButton& other);
  CWheelButton& operator=(const CWheelButton& other);
  // Takes its elements off the draw manager and releases them.
  ~CWheelButton();

  CText* mpText;
  CBillboard* mpIcon;
  boost::shared_ptr<CText> mText;
  boost::shared_ptr<CBillboard> mIcon;
  int32_t mAngle;  // whole degrees
  bool mShowsText;
  bool mIconRegistered;
  bool mTextRegistered;

 private:
  void CopyElements(const CWheelButton& other);
  void Unfile();
};

class SPARVOUI_API CScrollWheel : public CBaseComponent {
 public:
  // The screen is required: ReInit binds its panel widgets. Complete on return; a copy has its own
  // background, positions and copies of every item.
  CScrollWheel(OZM::Value json, CBaseScreen* screen);
  CScrollWheel(const CScrollWheel& other);
  CScrollWheel& operator=(const CScrollWheel& other);
  // Takes every element off the draw manager and deletes the positions and the items.
  ~CScrollWheel() override;

  // Does nothing; the constructor builds the wheel.
  void Init() override;
  // One frame of a turn: four turning frames, the snap to the rest angles, then one quiet frame
  // at whose end the wheel is idle again.
  void Draw() override;
  // Does nothing; IsVisible is always true.
  void SetVisibility(bool visible) override;
  bool IsVisible() override;

  // Takes ownership of an item allocated with new; its index.
  int AddScrollingItem(CIWheelData* item);
  // Call after adding items and before the first move: binds "Panel", "PanelText", "CenterIcon" and
  // "IconText", pads to five entries, selects the index when it holds an item, lays the wheel out.
  void ReInit(unsigned long index);
  // Turn to the next or previous item with a click, or play the limit sound at an end.
  void MoveUp();
  void MoveDown();
  // One turning step and the snap to the rest angles, both driven by Draw.
  void Move();
  void LayoutTextEntries();
  // An index into the item list: n - 1 below 0, else value modulo n; the list must not be empty.
  long WrapToLimits(long value);
  // Moves the current index by the offset when that entry holds an item, else sets the limit flag.
  void UpdateVectorIndex(long offset);
  // The current item, still owned by the wheel; null when there is none.
  CIWheelData* GetCurrentData();
  // True from a move until its layout frame is done.
  bool IsMoving();

  boost::shared_ptr<CBillboard> mpBackground;
  Glib::ustring mEmptyIcon;
  int32_t mRestAngles[5];
  int32_t mRadius;
  float mDepth;
  Glib::ustring mFontPath;
  int32_t mFontSize;
  int32_t mDirection;
  int32_t mFrameCounter;
  int32_t mCurrentIndex;
  bool mUseText;
  bool mAtLimit;
  CBaseScreen* mpScreen;
  CStdImgHolder* mpPanel;
  CStdImgHolder* mpCenterIcon;
  CStdLabel* mpPanelText;
  CStdLabel* mpIconText;
  std::vector<CWheelButton*> mPositions;
  std::vector<CIWheelData*> mItems;
  Plovix::Tessel::CAudioMPI mAudioMPI;

 private:
  void Turn(int direction);
  void Play(const char* name);
  void Place(CWheelButton& position);
  void CopyFrom(const CScrollWheel& other);
  void Release();
};

}  // namespace BaseUI
