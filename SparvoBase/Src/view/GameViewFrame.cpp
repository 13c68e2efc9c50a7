// The view frame's life: set-up on entering, forwarding to the hosted title, the blink and
// volume-bar timers of each turn, tear-down on exit, and nested titles.
#include <SparvoBase/GameViewFrame.h>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "internal/JsonLookup.h"
#include "internal/ViewFrameFactory.h"

using namespace Plovix::Tessel;
using jsonlookup::Member;

namespace {
// Touch and button events come to the frame's Notify.
const unsigned long kFrameEvents[2] = {kAllTouchEvents, kAllButtonEvents};
}  // namespace

// Show runs first so the frame carries the title's module fields from the start. The title folder
// keeps the path up to and including its last "/": "/t/Game/View.json" gives "/t/Game/", a path
// without "/" gives "".
CGameViewFrame::CGameViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring titleFilePath)
    : IEventListener(kFrameEvents, 2),
      mTitleFilePath(titleFilePath),
      mDebugMPI(0x280),
      mOverlayHandle(nullptr),
      mScreenRect{0, 0, 0, 0},
      mViewX(0),
      mViewY(0),
      mViewW(0),
      mViewH(0),
      mTouchCapture(0),
      mPausePressed(false),
      mPausedByButton(false),
      mBlinkMask(0),
      mBlinkPeriodMs(0),
      mNextBlinkMs(0),
      mBlinkOn(false),
      mSavedOrientation(kDpadPortrait),
      mVolumeLevel(0),
      mBarHideMs(0),
      mSdkButtons(0),
      mVirtualButtons(0),
      mExiting(false) {
  Show(title);
  const std::string::size_type slash = titleFilePath.raw().rfind('/');
  mTitleFolder = slash == std::string::npos ? "" : titleFilePath.raw().substr(0, slash + 1);
  // The lock lives as long as the frame, so that an event can never meet it uninitialised.
  tMutexAttr attr;
  mKernelMPI.InitMutexAttributeObject(attr);
  mKernelMPI.InitMutex(mDrawLock, attr);
}

// The listener goes before the lock is deinitialised.
CGameViewFrame::~CGameViewFrame() {
  mEventMPI.UnregisterEventListener(this);
  mKernelMPI.DeInitMutex(mDrawLock);
}

void CGameViewFrame::Lock() { mKernelMPI.LockMutex(mDrawLock); }
void CGameViewFrame::Unlock() { mKernelMPI.UnlockMutex(mDrawLock); }

// The frame carries the shown title's fields, so that the manager unloads the right module.
void CGameViewFrame::Show(boost::shared_ptr<CAppInterface> title) {
  mHosted = title;
  mLoadedFromModule = title->mLoadedFromModule;
  mModuleHandle = title->mModuleHandle;
  mAppPath = title->mAppPath;
}

// The default description of the locale's language (else the common one) and the title's own.
void CGameViewFrame::LoadDocuments() {
  CSystemData* system = CSystemData::Instance();
  const Glib::ustring base = system->GetBasePath();
  // The language is the locale code's first two characters: "fr-fr" looks for
  // "TamselTitles_fr/Default/Default.json" under the base path.
  Glib::ustring path = base + "TamselTitles_" + system->GetLocaleCode().substr(0, 2) + "/Default/Default.json";
  if (!BaseUtils::Instance()->FileExists(path)) path = base + "TamselTitles/Default/Default.json";
  // Up to and including the last "/" of whichever file was chosen.
  mDefaultFolder = path.raw().substr(0, path.raw().rfind('/') + 1);
  mDefaultFile.reset(new OZM::CJSonFile(path, 0));
  mDefaultFile->Load();
  mTitleFile.reset(new OZM::CJSonFile(mTitleFilePath, 0));
  mTitleFile->Load();
}

// Set-up runs only when no title is nested; a nested title just gets its own Enter. Documents,
// layout and listener come before the title enters; the d-pad orientation is saved and forced to
// portrait after, for Exit to restore.
void CGameViewFrame::Enter() {
  const bool alone = mNested.empty();
  if (alone) {
    mExiting = false;
    mSdkButtons = 0;
    mVirtualButtons = 0;
    CAppManager* manager = CAppManager::Instance();
    manager->SetPausable(true);
    if (const tDisplayScreenStats* stats = mDisplayMPI.GetScreenStats(0)) {
      mScreenRect = tRect{0, static_cast<int16_t>(stats->width), 0, static_cast<int16_t>(stats->height)};
    }
    mOverlayHandle = manager->GetOverlayHandle();
    mOverlay = manager->GetOverlayBuffer();
    LoadDocuments();
    mDisplayMPI.SetAlpha(mOverlayHandle, 100, 1);
    const OZM::Value& root = mTitleFile->mRoot;
    LoadImage(Member(Member(root, "ViewFrameConfigs"), "Default"));
    LoadButtonConfig(Member(Member(root, "ButtonConfigs"), "Default"));
    mDisplayMPI.SetViewport(mOverlayHandle, kDisplayViewportFull);
    // The full viewport first, then the frame's view rectangle within it.
    mDisplayMPI.SetViewport(mOverlayHandle, mViewX, mViewY, mViewW, mViewH);
    mDisplayMPI.Invalidate(0, nullptr);
    const int volume = BaseUtils::Instance()->GetSystemVolume();
    // The bar has nine steps, 0 to 8: 11 becomes 8, -1 becomes 0.
    mVolumeLevel = volume < 0 ? 0 : volume > 8 ? 8 : volume;
    const Glib::ustring art = CSystemData::Instance()->GetBasePath() + "SlatAssets/Art/";
    mBarFull.createFromPng(art + "volume_8.png");
    mBarEmpty.createFromPng(art + "volume_0.png");
    Lock();
    // A zero hide time means no bar is on screen; it changes under the draw lock like the overlay.
    mBarHideMs = 0;
    Unlock();
    // First among the listeners: the title's own listeners see the rewritten messages.
    mEventMPI.RegisterEventListener(this, kPriorityFirst);
  }
  mHosted->Enter();
  if (alone) {
    mDisplayMPI.SetAlpha(mOverlayHandle, 100, 1);
    mSavedOrientation = mButtonMPI.GetDpadOrientation();
    mButtonMPI.SetDpadOrientation(kDpadPortrait);
  }
}

// The title updates first; then the blink and bar timers are checked against the elapsed clock.
void CGameViewFrame::Update() {
  mDebugMPI.DebugOut(kDbgLvlVerbose, "CGameViewFrame::%s\n", "Update");
  mHosted->Update();
  const uint32_t now = mKernelMPI.GetElapsedTimeAsMSecs();
  const uint32_t blinking = mBlinkMask;
  // The signed difference keeps the test right across wrap-around of the millisecond count: next
  // 0xFFFFFFF0 and now 5 give 21, so the blink is due.
  if (blinking != 0 && static_cast<int32_t>(now - mNextBlinkMs) > 0) {
    // The next blink is counted from the schedule, not from now, so late turns do not shift the
    // period.
    mNextBlinkMs += mBlinkPeriodMs;
    Lock();
    auto it = mVisibleButtons.find(blinking);
    // A button hidden since it began blinking is not drawn.
    if (it != mVisibleButtons.end()) {
      if (ReachesBar(it->second)) ClearVolumeBars();
      // Alternates between the up and the highlighted image each period.
      if (mBlinkOn) {
        it->second.addUpToBuffer(mOverlay.get());
      } else {
        it->second.addHighlightToBuffer(mOverlay.get());
      }
      mBlinkOn = !mBlinkOn;
    }
    Unlock();
  }
  Lock();
  // The bars come off once their hide time has passed.
  if (mBarHideMs != 0 && static_cast<int32_t>(now - mBarHideMs) >= 0) ClearVolumeBars();
  Unlock();
}

void CGameViewFrame::Suspend() {
  mDebugMPI.DebugOut(kDbgLvlImportant, "CGameViewFrame::%s\n", "Suspend");
  // A pause that came from the pause button is remembered, so Resume redraws that button up.
  if (mPausePressed.exchange(false)) mPausedByButton = true;
  Lock();
  if (mBarHideMs != 0) ClearVolumeBars();
  Unlock();
  mHosted->Suspend();
}

// The overlay is set right before the title resumes; the whole display is invalidated after.
void CGameViewFrame::Resume() {
  mDebugMPI.DebugOut(kDbgLvlImportant, "CGameViewFrame::%s\n", "Resume");
  Lock();
  if (mBarHideMs != 0) ClearVolumeBars();
  if (mPausedByButton) {
    mPausedByButton = false;
    mPausePressed = false;
    auto pause = mVisibleButtons.find(kButtonPause);
    if (pause != mVisibleButtons.end()) pause->second.addUpToBuffer(mOverlay.get());
  }
  Unlock();
  mHosted->Resume();
  mDisplayMPI.Invalidate(0, nullptr);
}

// Only the outermost exit restores the d-pad, releases buttons and tears down; a nested title just
// exits.
void CGameViewFrame::Exit() {
  mDebugMPI.DebugOut(kDbgLvlImportant, "CGameViewFrame::%s\n", "Exit");
  const bool alone = mNested.empty();
  if (alone) {
    mButtonMPI.SetDpadOrientation(mSavedOrientation);
    // Released from now on: the frame may still see its own message and must not add them back.
    const uint32_t held = mVirtualButtons.exchange(0);
    // The virtual buttons still held are left out of the posted button state and passed as the
    // second set.
    PostButtons(mSdkButtons & ~held, held, mKernelMPI.GetElapsedTimeAsMSecs());
  }
  mHosted->Exit();
  if (!alone) return;
  mExiting = true;
  mEventMPI.UnregisterEventListener(this);
  Lock();
  // Clears the frame's art over the whole screen before the viewport goes back to the full,
  // centred screen.
  if (mOverlay) mOverlay->blitRect(mScreenRect, 0, 0, 0, 0, false);
  Unlock();
  mDisplayMPI.SetViewport(mOverlayHandle, kDisplayViewportCentered);
  mDisplayMPI.SetViewport(mOverlayHandle, 0, 0, static_cast<uint16_t>(mScreenRect.right),
                          static_cast<uint16_t>(mScreenRect.bottom));
  CAppManager::Instance()->SetPausable(false);
  mKernelMPI.TaskSleep(200);
}

// The shown title goes on the stack and the new one is shown; a null title is ignored.
void CGameViewFrame::Push(boost::shared_ptr<CAppInterface> title) {
  if (!title) return;
  mNested.push_back(mHosted);
  Show(title);
}

// True when the frame's first title is the one shown, so nothing was popped.
bool CGameViewFrame::Pop() {
  if (mNested.empty()) return true;
  boost::shared_ptr<CAppInterface> below = mNested.back();
  mNested.pop_back();
  Show(below);  // the popped title is released here
  return false;
}

// The nested titles plus the one shown.
int CGameViewFrame::Size() { return static_cast<int>(mNested.size()) + 1; }

// The document becomes the frame's title file path, which also gives its title folder.
boost::shared_ptr<CAppInterface> CreateViewFrame(boost::shared_ptr<CAppInterface> title,
                                                 Glib::ustring const& document) {
  return boost::shared_ptr<CAppInterface>(new CGameViewFrame(title, document));
}
