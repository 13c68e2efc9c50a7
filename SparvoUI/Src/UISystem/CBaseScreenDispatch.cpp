// The screen's frame: every widget drawn, then, when all are idle, one pressed button passed
// to its handler and the press highlights ended after 1000 ms.
#include <SparvoBase/KeyboardManager.h>
#include <SparvoUI/CBaseScreen.h>
#include <SparvoUI/CStdButton.h>

using BaseUI::CBaseComponent;

// Every widget is drawn each frame, but a single widget that is not idle (a scroll wheel mid-turn
// clears mIdle) holds back both the dispatch and the highlight timers until all have settled.
void CBaseScreen::OnScreenUpdate(bool dispatch) {
  bool allIdle = true;
  for (mIter = mComponents.begin(); mIter != mComponents.end(); ++mIter) {
    CBaseComponent* widget = mIter->second;
    if (widget == nullptr) continue;
    widget->Draw();
    if (!widget->mIdle) allIdle = false;
  }
  if (!dispatch || !allIdle) return;
  Dispatch();
  ServiceHighlight(mHighlightPendingA, mHighlightStartA, mpBtnA);
  ServiceHighlight(mHighlightPendingB, mHighlightStartB, mpBtnB);
  ServiceHighlight(mHighlightPendingHint, mHighlightStartHint, mpBtnHint);
}

void CBaseScreen::OnScreenUpdate() { OnScreenUpdate(true); }

void CBaseScreen::Dispatch() {
  struct Row {
    uint32_t bit;
    bool (CBaseScreen::*handler)();
    BaseUI::CStdButton* CBaseScreen::*button;  // the press highlight, or null
    bool CBaseScreen::*pending;
    uint32_t CBaseScreen::*start;
  };
  // Rows are tried in this order and only the first whose bit is pressed runs. When several
  // buttons are down in one frame, a direction wins over A, B and Hint, and this call clears none
  // of the others.
  static const Row kRows[] = {
      {0x008, &CBaseScreen::OnLeft, nullptr, nullptr, nullptr},
      {0x004, &CBaseScreen::OnRight, nullptr, nullptr, nullptr},
      {0x002, &CBaseScreen::OnDown, nullptr, nullptr, nullptr},
      {0x080, &CBaseScreen::OnRightShoulder, nullptr, nullptr, nullptr},
      {0x001, &CBaseScreen::OnUp, nullptr, nullptr, nullptr},
      {0x040, &CBaseScreen::OnLeftShoulder, nullptr, nullptr, nullptr},
      {0x010, &CBaseScreen::OnA, &CBaseScreen::mpBtnA, &CBaseScreen::mHighlightPendingA,
       &CBaseScreen::mHighlightStartA},
      {0x020, &CBaseScreen::OnB, &CBaseScreen::mpBtnB, &CBaseScreen::mHighlightPendingB,
       &CBaseScreen::mHighlightStartB},
      {0x200, &CBaseScreen::OnHint, &CBaseScreen::mpBtnHint, &CBaseScreen::mHighlightPendingHint,
       &CBaseScreen::mHighlightStartHint},
  };
  mPressedMask = mpKeyManager->mPressedMask;
  mReleasedMask = mpKeyManager->mReleasedMask;
  for (const Row& row : kRows) {
    if ((mPressedMask & row.bit) == 0) continue;
    // Only A, B and Hint have a button to light, and only after OnScreenInit has bound it; the
    // press time starts the timer that ServiceHighlight checks.
    if (row.button != nullptr && this->*row.button != nullptr) {
      (this->*row.button)->SetHighlight(true);
      this->*row.pending = true;
      this->*row.start = static_cast<uint32_t>(mKernelMPI.GetElapsedTimeAsMSecs());
    }
    // A handler that returns false leaves its bit set in the key manager. The default handlers all
    // return true.
    if ((this->*row.handler)()) mpKeyManager->clearButtonPressedMask(row.bit);
    return;
  }
  // Menu has no handler: it is only cleared.
  if (mPressedMask & 0x100) mpKeyManager->clearButtonPressedMask(0x100);
}

// The difference is unsigned 32-bit, so it stays right when the millisecond count wraps: start
// 4294967000 and now 500 give 796, so the button stays lit. The highlight ends only once more than
// 1000 ms have passed.
void CBaseScreen::ServiceHighlight(bool& pending, uint32_t start, BaseUI::CStdButton* button) {
  if (!pending) return;
  const uint32_t now = static_cast<uint32_t>(mKernelMPI.GetElapsedTimeAsMSecs());
  if (now - start <= 1000u) return;
  pending = false;
  if (button) button->SetHighlight(false);
}

bool CBaseScreen::OnUp() { return true; }
bool CBaseScreen::OnDown() { return true; }
bool CBaseScreen::OnLeft() { return true; }
bool CBaseScreen::OnRight() { return true; }
bool CBaseScreen::OnHint() { return true; }
bool CBaseScreen::OnA() { return true; }
bool CBaseScreen::OnB() { return true; }
// The shoulders forward to OnUp and OnDown, so a subclass that overrides those also changes the
// shoulders unless it overrides these too.
bool CBaseScreen::OnLeftShoulder() { return OnUp(); }
bool CBaseScreen::OnRightShoulder() { return OnDown(); }
