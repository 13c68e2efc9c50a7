// The accessory hot-plug screen.
#include "internal/HotPlug.h"

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;

namespace {
// Only the first CHotPlug built while no other is active claims this slot. A later instance finds
// IsActive false: it pops itself in Enter and returns straight away from Exit.
CHotPlug* gActive = nullptr;
// The layer a video started directly plays on.
tVideoSurf gVideoSurf{0, 0, 0, nullptr, kPixelFormatError};
// The fields are left, right, top and bottom, so the art fills 320 by 240 from the origin.
const tRect kArtRect{0, 320, 0, 240};
// Any one of these three buttons closes the screen.
const unsigned long kCloseButtons = kButtonA | kButtonB | kButtonMenu;
}  // namespace

CHotPlug::CHotPlug() : mDeviceId(0), mDebugMPI(0x280), mDirectVideo(kInvalidVideoHndl), mShown(false) {
  if (gActive == nullptr) gActive = this;
}

CHotPlug::~CHotPlug() {
  if (gActive == this) gActive = nullptr;
}

bool CHotPlug::IsActive() const { return gActive == this; }

void CHotPlug::DrawArt() {
  mSurface.blitFromBuffer(mArt, kArtRect, 0, 0, false);
  mDisplayMPI.Invalidate(0, nullptr);
}

void CHotPlug::Enter() {
  LoadDescription("HotPlug");
  mDebugMPI.DebugOut(kDbgLvlImportant, "HotPlug::%s\n", "Enter");
  CAppManager* manager = CAppManager::Instance();
  if (!IsActive()) {
    manager->PopApp();
    return;
  }
  mDeviceId = 0;
  // The helper fills mDeviceFolder and mDeviceId. With no accessory the screen pops before
  // anything is shown, so mShown stays false and Exit only restores the locale.
  if (!BaseUtils::Instance()->HasHotPlugDevice(mDeviceFolder, mDeviceId)) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "HotPlug device not found\n");
    manager->PopApp();
    return;
  }
  mDebugMPI.DebugOut(kDbgLvlImportant, "HotPlug device found %08X\n", static_cast<unsigned>(mDeviceId));
  // An accessory already connected over USB needs no prompt, so the screen pops here as well.
  if (mUSBDeviceMPI.GetUSBDeviceState().USBDeviceState & kUSBDeviceConnected) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "HotPlug USB already connected\n");
    manager->PopApp();
    return;
  }
  mShown = true;
  HoldTitleVideo();
  mArt.createFromPng(AssetPath("HotPlugActive"));

  // When a layer is already current the art is drawn onto it, over the title. Otherwise a 240x320
  // layer is created and registered.
  if (const tDisplayHandle current = mDisplayMPI.GetCurrentDisplayHandle()) {
    BorrowLayer(current);
  } else {
    CreateOwnLayer(240, 320);
    RegisterOwnLayer();
  }
  DrawArt();

  mButtonMPI.RegisterEventListener(&mButtonQueue);
  mButtonMPI.RegisterEventListener(&mTouchQueue);
  manager->SetPausable(false);
  mAudioMPI.PauseAllAudio();

  const Glib::ustring base = CSystemData::Instance()->GetBasePath();
  const OZM::Value& sounds = jsonlookup::Member(Description(), "HotPlugAudio");
  if (sounds.isArray()) {
    for (OZM::Value::ArrayIndex i = 0; i < sounds.size(); ++i) {
      const Glib::ustring path = base + jsonlookup::Text(sounds[i]);
      mSequencer.Append(path);
      mDebugMPI.DebugOut(kDbgLvlImportant, "HotPlug audio_path=%s\n", path.c_str());
    }
  }
  mSequencer.Start();

  const Glib::ustring video = AssetPath("VideoDetect");
  // While the title's video is held, the detect video plays directly into the buffer of mLayer,
  // and only for a YUV420 or ARGB8888 format. Otherwise it loops through mVideoPlayback.
  if (mTitleVideo.Held()) {
    // The title's own video layer shows ours meanwhile.
    gVideoSurf.width = mDisplayMPI.GetWidth(mLayer);
    gVideoSurf.height = mDisplayMPI.GetHeight(mLayer);
    gVideoSurf.pitch = mDisplayMPI.GetPitch(mLayer);
    gVideoSurf.format = mDisplayMPI.GetPixelFormat(mLayer);
    gVideoSurf.buffer = mDisplayMPI.GetBuffer(mLayer);
    if (gVideoSurf.format == kPixelFormatYUV420 || gVideoSurf.format == kPixelFormatARGB8888)
      mDirectVideo = mVideoMPI.StartVideo(video, &gVideoSurf, true, nullptr);
  } else {
    mVideoPlayback.SetLoop(true);
    mVideoPlayback.Start(video, "");
  }
}

void CHotPlug::Update() {
  screens::ClearKeyLatches();
  for (const tButtonData2& button : mButtonQueue.GetQueue()) {
    // A close button counts when its state bit differs from its transition bit. The first match
    // pops and returns, and the rest of the queue is left unread.
    if ((button.buttonState ^ button.buttonTransition) & kCloseButtons) {
      CAppManager::Instance()->PopApp();
      return;
    }
  }
  for (const tTouchData& touch : mTouchQueue.GetQueue()) {
    // A press (touchState 1) in the top-right corner, with x above 240 and y at most 59, also
    // closes the screen.
    if (touch.touchState == 1 && touch.x > 240 && touch.y <= 59) {
      CAppManager::Instance()->PopApp();
      return;
    }
  }
}

void CHotPlug::Exit() {
  mDebugMPI.DebugOut(kDbgLvlImportant, "HotPlug::%s\n", "Exit");
  // Only the active instance undoes the setup done in Enter.
  if (!IsActive()) return;
  if (!mShown) {
    // Popped at Enter: only the locale was changed.
    RestoreLocale();
    return;
  }
  mShown = false;
  // Whether or not the video still plays, its surfaces go.
  mVideoPlayback.End();
  if (mDirectVideo != kInvalidVideoHndl) mVideoMPI.StopVideo(mDirectVideo);
  mDirectVideo = kInvalidVideoHndl;
  mSequencer.Stop();
  RestoreLocale();
  mAudioMPI.ResumeAllAudio();
  mButtonMPI.UnregisterEventListener(&mButtonQueue);
  mButtonMPI.UnregisterEventListener(&mTouchQueue);
  CAppManager::Instance()->SetPausable(true);
  // When ReleaseLayer reports true, the whole extent of mSaved is redrawn.
  if (ReleaseLayer(true)) {
    tRect dirty = screens::Whole(mSaved);
    mDisplayMPI.Invalidate(0, &dirty);
  }
  if (mTitleVideo.Held()) {
    ReleaseTitleVideo();
  } else {
    // Without a held title video, a current layer in YUV420 format is unregistered.
    const tDisplayHandle current = mDisplayMPI.GetCurrentDisplayHandle();
    if (current != nullptr && mDisplayMPI.GetPixelFormat(current) == kPixelFormatYUV420)
      mDisplayMPI.UnRegister(current, 0);
  }
}

void CHotPlug::Suspend() {}

void CHotPlug::Resume() {
  // The art is drawn again after a suspension, but only while the screen is being shown.
  if (mShown) DrawArt();
}
