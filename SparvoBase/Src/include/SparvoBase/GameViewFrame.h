// The view frame: on the tablets it hosts a title made for the handheld screen. Frame art on
// the manager's overlay, a viewport for the title's picture and virtual buttons standing in
// for the handheld's keys; touches and button messages are rewritten for the title. Later
// titles are pushed into the frame.
#pragma once
#include <glibmm/ustring.h>
#include <atomic>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <map>

#include <SparvoBase/AppInterface.h>
#include <SparvoBase/BlitBuffer.h>
#include <SparvoBase/BlitButton.h>
#include <SparvoBase/SparvoBaseExport.h>
#include <SparvoJSON/JsonFile.h>
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "Plovix/Tessel/USBDeviceMPI.h"

class SPARVOBASE_API CGameViewFrame : public CAppInterface, public Plovix::Tessel::IEventListener {
 public:
  // The title and the path of its view-frame description.
  CGameViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring titleFilePath);
  ~CGameViewFrame() override;
  void Enter() override;
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;
  // Event thread: button and touch messages; 1 when a touch went to the virtual buttons.
  Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

  // The shown title goes under the given one, which is shown from now on (nothing entered).
  void Push(boost::shared_ptr<CAppInterface> title);
  // Shows the title below again (false); without one, true and nothing changes: the caller
  // then removes the frame with its title.
  bool Pop();
  // The titles in the frame.
  int Size();

  // 1 when done, 0 when the button (or name) is not there.
  unsigned char ShowVirtualButton(Glib::ustring const& name, unsigned char show);
  unsigned char BlinkVirtualButton(Glib::ustring const& name, unsigned char on, unsigned long periodMs);
  unsigned char ChangeViewFrame(Glib::ustring const& layout, Glib::ustring const& buttons);

  // A layout of "ViewFrameConfigs": the frame image and the viewport.
  void LoadImage(OZM::Value const& layout);
  // A set of "ButtonConfigs": the virtual buttons.
  void LoadButtonConfig(OZM::Value const& buttons);
  // "AButton" 0x10, "Combo_A_BButton" 0x30, ...; 0 for a name without "Button".
  static unsigned long ButtonIdToMask(Glib::ustring const& name);
  // Takes the volume bar off; the caller holds the drawing lock.
  void ClearVolumeBars();

 private:
  CGameViewFrame(const CGameViewFrame&) = delete;
  CGameViewFrame& operator=(const CGameViewFrame&) = delete;

  void Show(boost::shared_ptr<CAppInterface> title);
  void LoadDocuments();
  bool ReachesBar(const CBlitButton& button);
  void DrawButton(CBlitButton& button, bool held);
  void DrawBar(int level);
  void PostButtons(unsigned long state, unsigned long transition, unsigned long time);
  Plovix::Tessel::tEventStatus OnButton(const Plovix::Tessel::IEventMessage& msg);
  Plovix::Tessel::tEventStatus OnTouch(const Plovix::Tessel::IEventMessage& msg);
  void TouchButtons(const Plovix::Tessel::tTouchData& touch);
  void Lock();
  void Unlock();

  boost::shared_ptr<CAppInterface> mHosted;
  std::deque<boost::shared_ptr<CAppInterface>> mNested;
  Glib::ustring mTitleFilePath;
  Glib::ustring mTitleFolder;
  boost::shared_ptr<OZM::CJSonFile> mTitleFile;
  Glib::ustring mDefaultFolder;
  boost::shared_ptr<OZM::CJSonFile> mDefaultFile;
  CBlitBuffer mFrameImage;
  std::map<uint32_t, CBlitButton> mVisibleButtons;
  std::map<uint32_t, CBlitButton> mHiddenButtons;
  Plovix::Tessel::CDebugMPI mDebugMPI;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CEventMPI mEventMPI;
  Plovix::Tessel::CButtonMPI mButtonMPI;
  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::CPowerMPI mPowerMPI;
  Plovix::Tessel::CUSBDeviceMPI mUSBDeviceMPI;
  Plovix::Tessel::tDisplayHandle mOverlayHandle;
  boost::shared_ptr<CBlitBuffer> mOverlay;
  Plovix::Tessel::tRect mScreenRect;
  int16_t mViewX;
  int16_t mViewY;
  uint16_t mViewW;
  uint16_t mViewH;
  int32_t mTouchCapture;  // 0 none, 1 the viewport, 2 the buttons
  std::atomic<bool> mPausePressed;
  std::atomic<bool> mPausedByButton;
  std::atomic<uint32_t> mBlinkMask;
  uint32_t mBlinkPeriodMs;
  uint32_t mNextBlinkMs;
  bool mBlinkOn;
  Plovix::Tessel::tDpadOrientation mSavedOrientation;
  int32_t mVolumeLevel;
  CBlitBuffer mBarFull;
  CBlitBuffer mBarEmpty;
  uint32_t mBarHideMs;  // 0: no bar shown
  Plovix::Tessel::tMutex mDrawLock;
  std::atomic<uint32_t> mSdkButtons;
  std::atomic<uint32_t> mVirtualButtons;
  std::atomic<bool> mExiting;
};
