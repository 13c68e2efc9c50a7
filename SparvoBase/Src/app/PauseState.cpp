/*
 * Shows a pause icon over the title, plays a pause sound and then keeps the audio system paused
 * until Exit. Enter switches to the device locale and builds the description, which is set in code
 * on Kobi and loaded from the "Pause" file elsewhere. It then tints the screen and centres the
 * art. Each Enter creates a CAudioMPI of its own, which Exit deletes after starting an unpause
 * sound where the platform has one. Suspend and Resume briefly lift the pause, and only once the
 * pause sound has finished.
 */
#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "internal/AppScreens.h"
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;

CPauseState::CPauseState() : mRect{0, 0, 0, 0}, mAudioMPI(nullptr), mSoundFinished(false), mAudioId(kNoAudioID) {
  if (boost::shared_ptr<CAppInterface> top = CAppManager::Instance()->TopApp()) mAppPath = top->mAppPath;
}

CPauseState::~CPauseState() { delete mAudioMPI; }

void CPauseState::Enter() {
  HoldTitleVideo();
  const screens::Locale locale = TakeDeviceLocale();
  CSystemData* system = CSystemData::Instance();
  const Glib::ustring base = system->GetBasePath();
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  if (type == BaseUtils::kPlatformTypeKobi) {
    mDescription.reset(new OZM::CJSonFile());
    // Kobi has no description file. These keys are set directly so that the same lookups below
    // work unchanged.
    mDescription->mRoot["PauseArt"] = "UniversalArt/icon_pause.png";
    mDescription->mRoot["PauseSound"] = "UniversalAudio/L_QUIL_PauseSfx_6.ogg";
  } else {
    OpenDescription(screens::DescriptionPath("Pause", locale));
  }
  const Glib::ustring sound = jsonlookup::Text(jsonlookup::Member(Description(), "PauseSound"));
  // On Bremona and Vestrima the sound name is resolved through FindAudio; elsewhere the base path
  // is prefixed.
  const bool slate = type == BaseUtils::kPlatformTypeBremona || type == BaseUtils::kPlatformTypeVestrima;
  // Any instance left from an earlier Enter is deleted before a new one is made.
  delete mAudioMPI;
  mAudioMPI = new CAudioMPI;
  mAudioId = mAudioMPI->StartAudio(slate ? Glib::ustring(system->FindAudio(sound)) : base + sound, 0, 0);

  mArt.createFromPng(AssetPath("PauseArt"));
  const tDisplayScreenStats* stats = mDisplayMPI.GetScreenStats(0);
  const int width = stats ? stats->width : 0, height = stats ? stats->height : 0;
  if (const tDisplayHandle current = mDisplayMPI.GetCurrentDisplayHandle()) {
    BorrowLayer(current);
  } else {
    BaseUtils::Instance()->Trace("(had to make our own screen context)\n");
    CreateOwnLayer(height, width);
    mSurface.blitRect(screens::Whole(mSurface), 255, 255, 255, 255, false);
  }
  mDisplayMPI.SetAlpha(mLayer, 100, true);
  long x, y;
  // On a 480x272 surface the tint covers only the layer's viewport and the art is centred in it.
  // For example, a viewport at 0,0 of 480x272 with art 100 wide gives x = 190.
  if (mSurface.width == 480 && mSurface.height == 272) {
    short vx = 0, vy = 0;
    unsigned short vw = 0, vh = 0;
    mDisplayMPI.GetViewport(mLayer, vx, vy, vw, vh);
    mSurface.blitRect(tRect{vx, static_cast<int16_t>(vx + vw), vy, static_cast<int16_t>(vy + vh)}, 0, 0, 0, 115,
                      !mOwnLayer);
    x = vx + (static_cast<int>(vw) - mArt.width) / 2;
    y = vy + (static_cast<int>(vh) - mArt.height) / 2;
  } else {
    const bool kobi = type == BaseUtils::kPlatformTypeKobi;
    mSurface.blitRect(screens::Whole(mSurface), 0, 0, 0, slate ? 115 : 32, !mOwnLayer);
    // On Kobi the centred art is moved a further 125 right and 90 down.
    x = (kobi ? 125 : 0) + (mSurface.width - mArt.width) / 2;
    y = (kobi ? 90 : 0) + (mSurface.height - mArt.height) / 2;
  }
  mSurface.blitFromBuffer(mArt, screens::Whole(mArt), x, y, true);
  // A layer this state created is registered only after drawing, so it first appears complete.
  if (mOwnLayer) RegisterOwnLayer();
  mRect = tRect{static_cast<int16_t>(x), static_cast<int16_t>(x + mArt.width), static_cast<int16_t>(y),
                static_cast<int16_t>(y + mArt.height)};
  mDisplayMPI.Invalidate(0, &mRect);
  // If the sound failed to start, the audio system is paused at once rather than in Update.
  mSoundFinished = mAudioId == kNoAudioID;
  if (mSoundFinished) mAudioMPI->PauseAudioSystem();
}

void CPauseState::Update() {
  // Once the pause sound ends, the audio system is paused and the id cleared, so Exit does not
  // stop it again.
  if (!mSoundFinished && mAudioMPI && !mAudioMPI->IsAudioPlaying(mAudioId)) {
    mAudioMPI->PauseAudioSystem();
    mSoundFinished = true;
    mAudioId = kNoAudioID;
  }
  mDisplayMPI.Invalidate(0, &mRect);
  screens::ClearKeyLatches();
}

void CPauseState::Suspend() {
  // This runs only after the sound has finished, when the audio system was paused by this state.
  if (mSoundFinished && mAudioMPI) mAudioMPI->ResumeAudioSystem();
}

void CPauseState::Resume() {
  if (mSoundFinished && mAudioMPI) mAudioMPI->PauseAudioSystem();
}

void CPauseState::Exit() {
  ReleaseLayer(false);
  mDisplayMPI.Invalidate(0, nullptr);
  RestoreLocale();
  CSystemData* system = CSystemData::Instance();
  if (mAudioMPI) {
    // The audio system is resumed before any unpause sound is started.
    mAudioMPI->ResumeAudioSystem();
    if (mAudioId != kNoAudioID) mAudioMPI->StopAudio(mAudioId, true);
    mAudioId = kNoAudioID;
    switch (BaseUtils::Instance()->GetPlatformType()) {
      case BaseUtils::kPlatformTypeTamsel:
        mAudioId = mAudioMPI->StartAudio(system->GetBasePath() + "V7D/Audio/h_QUIL_UnPauseSfx_6.ogg", 0, 0);
        break;
      case BaseUtils::kPlatformTypeBremona:
      case BaseUtils::kPlatformTypeVestrima: {
        mAudioId = mAudioMPI->StartAudio(
            Glib::ustring(system->FindAudio(jsonlookup::Text(jsonlookup::Member(Description(), "UnPauseSound")))), 0,
            0);
        break;
      }
      default: break;
    }
    delete mAudioMPI;
    mAudioMPI = nullptr;
  }
  ReleaseTitleVideo();
}
