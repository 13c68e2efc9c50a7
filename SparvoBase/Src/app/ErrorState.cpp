/*
 * Shows a full-screen error picture with an error sound, then takes itself off the app stack once
 * the sound is over. Enter loads the "Error" description for the title's own locale and reads the
 * art and sound paths from it, relative to the base path. It stops all other audio and starts the
 * sound. It then draws the PNG onto a new 240x320 ARGB layer that it creates itself. Update waits
 * for the sound, and Exit destroys that layer and stops the sound.
 */
#include <SparvoBase/ErrorState.h>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/SystemData.h>
#include "internal/JsonLookup.h"
#include "internal/SystemScreens.h"

using namespace Plovix::Tessel;

ErrorState::ErrorState() : mLayer(nullptr), mOwnLayer(nullptr), mAudioId(kNoAudioID), mDebugMPI(0x280) {
  mDebugMPI.DebugOut(kDbgLvlValuable, "ErrorState Created\n");
}

ErrorState::~ErrorState() = default;

void ErrorState::Enter() {
  mDebugMPI.DebugOut(kDbgLvlImportant, "ErrorState::Enter\n");
  // The title's own locale, unchanged.
  const screens::Locale locale = screens::SplitLocale(CSystemData::Instance()->GetLocaleCode());
  mDescription.reset(new OZM::CJSonFile(screens::DescriptionPath("Error", locale), false));
  mDescription->Load();
  const Glib::ustring base = CSystemData::Instance()->GetBasePath();
  const OZM::Value& root = mDescription->mRoot;
  const Glib::ustring art = base + jsonlookup::Text(jsonlookup::Member(root, "ErrorArt"));
  const Glib::ustring sound = base + jsonlookup::Text(jsonlookup::Member(root, "ErrorSound"));
  // Other audio is stopped first so that only the error sound is heard.
  mAudioMPI.StopAllAudio();
  mAudioId = mAudioMPI.StartAudio(sound, 0, 0);
  CBlitBuffer picture;
  picture.createFromPng(art);
  mOwnLayer = mDisplayMPI.CreateHandle(240, 320, kPixelFormatARGB8888, nullptr);
  mLayer = mOwnLayer;
  mDisplayMPI.Register(mOwnLayer, 0, 0, kDisplayOnLayer1, 0xFFFFFFFFul);
  mSurface.setFromDisplayHandle(mOwnLayer);
  mSurface.blitFromBuffer(picture, tRect{0, 320, 0, 240}, 0, 0, false);
}

void ErrorState::Update() {
  while (mAudioMPI.IsAudioPlaying(mAudioId)) mKernelMPI.TaskSleep(10);
  mKernelMPI.TaskSleep(1000);
  CAppManager::Instance()->PopApp();
}

void ErrorState::Exit() {
  mDebugMPI.DebugOut(kDbgLvlImportant, "ErrorState::Exit\n");
  if (mOwnLayer) {
    mDisplayMPI.UnRegister(mOwnLayer, 0);
    mDisplayMPI.DestroyHandle(mOwnLayer, true);
    mOwnLayer = nullptr;
    mLayer = nullptr;
  }
  mAudioMPI.StopAudio(mAudioId, false);
}

void ErrorState::Suspend() {}
void ErrorState::Resume() {}
