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
  CWheelButton();
  CWheelButton(const CWheelButton& other);
  CWheelButton& operator=(const CWheelButton& other);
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
};

class SPARVOUI_API CScrollWheel : public CBaseComponent {
 public:
  CScrollWheel(OZM::Value json, CBaseScreen* screen);
  CScrollWheel(const CScrollWheel& other);
  CScrollWheel& operator=(const CScrollWheel& other);
  ~CScrollWheel() override;

  void Init() override;
  void Draw() override;
  void SetVisibility(bool visible) override;
  bool IsVisible() override;

  int AddScrollingItem(CIWheelData* item);
  void ReInit(unsigned long index);
  void MoveUp();
  void MoveDown();
  void Move();
  void LayoutTextEntries();
  long WrapToLimits(long value);
  void UpdateVectorIndex(long offset);
  CIWheelData* GetCurrentData();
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
