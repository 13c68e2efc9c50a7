// Entering and leaving titles. Entering puts the pending title on the stack (or into the view
// frame on top) and, for a module title alone on the stack, applies its compatibility entry,
// its "GameInfo.json" flags and the restore of legacy save data. Leaving exits the top title,
// takes it off, unloads its module after it and, once the stack is empty, cleans up graphics,
// audio and atomic files, patches and legacy save data.
#include <EGL/egl.h>
#include <cstdio>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/VideoMPI.h"
#include "internal/AppProcessState.h"
#include "internal/AppRequestLock.h"
#include "internal/AppScreens.h"
#include "internal/FileMarkers.h"
#include "internal/LegacySaveData.h"
#include "internal/TitleDocuments.h"

using namespace Plovix::Tessel;

namespace {
void StopAllAudioPlaying() {
  CAudioMPI audio;
  if (audio.IsAudioPlaying()) audio.StopAllAudio();
}

// Legacy save data is kept per player, never for the guest, and only in a folder of the title's
// own: without a game id the folder would be the player's (or all players') whole data, which
// a stale sentinel has removed.
bool LegacySaveDataApplies(tPlayerID slot, Glib::ustring const& game) {
  return CSystemData::Instance()->GetKobiLegacyFlag() && slot != kPlayerID_GUEST && !game.empty();
}
}  // namespace

void CAppManager::PushEnterApp() {
  boost::shared_ptr<CAppInterface> app;
  {
    std::lock_guard<std::recursive_mutex> g(AppRequestLock());
    app.swap(mPendingApp);
  }
  // The event thread drops the pending title when the cartridge is pulled; nothing is entered.
  if (!app) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "PushEnterApp: no pending title, nothing entered\n");
    return;
  }
  if (mApps.empty()) {
    mRootApp = app;
    mApps.push_back(app);
  } else if (boost::dynamic_pointer_cast<CPauseState>(app) || boost::dynamic_pointer_cast<CLowBatteryState>(app)) {
    mApps.push_back(app);
  } else if (auto frame = boost::dynamic_pointer_cast<CGameViewFrame>(mApps.back())) {
    frame->Push(app);
  } else {
    mApps.push_back(app);
  }
  CSystemData* system = CSystemData::Instance();
  system->SetCurrentTitlePath(app->mAppPath);
  const Glib::ustring game = system->GetCurrentGameID();
  const boost::shared_ptr<CAppInterface>& top = mApps.back();
  if (mApps.size() == 1 && top->mLoadedFromModule && top->mModuleHandle != 0 && game != "V7N" && game != "TUVA") {
    ApplyTitleSettings();
  }
  ClearVolumeBars();
  ClearBrightnessBars();
  mApps.back()->Enter();
}

// The compatibility entry, "GameInfo.json" and legacy save data of the one title on the stack.
void CAppManager::ApplyTitleSettings() {
  CSystemData* system = CSystemData::Instance();
  const tPlayerID slot = OZM::CSystem().GetCurrentPlayerID();
  OZM::Value entry;
  if (titledocs::CompatibilityEntry(system->GetCurrentGameProductID(), entry)) {
    long value = 0;
    if (entry.isMember("NoEarlyPreK")) system->SetEarlyPreKBlackListed(true);
    if (entry.isMember("Ogl8888Texture")) markers::Touch("/tmp/ogl_8888to8888");
    if (titledocs::CountOf(entry, "Throttle", value)) {
      mThrottleMs = static_cast<uint32_t>(value);
      mThrottleBudgetMs = 0;
      mThrottleSyncMs = mKernelMPI.GetElapsedTimeAsMSecs();
    }
    if (titledocs::CountOf(entry, "TSSampleRate", value)) mButtonMPI.SetTouchRate(static_cast<unsigned long>(value));
  }
  if (titledocs::GameInfoHas(mApps.back()->mAppPath, "ogl_8888to8888")) markers::Touch("/tmp/ogl_8888to8888");
  const Glib::ustring game = system->GetCurrentGameID();
  if (LegacySaveDataApplies(slot, game)) {
    const legacysave::Folders player = legacysave::PlayerFolders(slot, game);
    const Glib::ustring sentinel = player.data + "sentinel";
    snprintf(appstate::gSentinelPath, sizeof(appstate::gSentinelPath), "%s", sentinel.c_str());
    legacysave::Restore(player);
    legacysave::Restore(legacysave::AllPlayersFolders(game));
  }
}

// The titles the stack holds: a view frame on top counts its own.
int CAppManager::TitlesOnStack() {
  int count = static_cast<int>(mApps.size());
  if (auto frame = boost::dynamic_pointer_cast<CGameViewFrame>(mApps.back())) count += frame->Size() - 1;
  return count;
}

void CAppManager::ExitPopUnloadApp() {
  ClearVolumeBars();
  ClearBrightnessBars();
  if (mApps.empty()) return;
  mDebugMPI.DebugOut(kDbgLvlCritical, "CAppManager::ExitPopUnloadApp()\n");
  const bool lowBatteryShutdown = mLogOutCause == 4;
  if (!lowBatteryShutdown) {
    if (TitlesOnStack() == 1) {
      CVideoMPI video;
      const tVideoHndl current = video.GetCurrentVideoHandle();
      if (video.IsVideoPlaying(current)) video.StopVideo(current);
      StopAllAudioPlaying();
    }
    mApps.back()->Exit();
  }
  const bool fromModule = mApps.back()->mLoadedFromModule;
  const uint32_t handle = mApps.back()->mModuleHandle;
  const Glib::ustring path = mApps.back()->mAppPath;
  if (boost::dynamic_pointer_cast<CPauseState>(mApps.back())) {
    mApps.pop_back();
    mPaused = false;
  } else if (auto frame = boost::dynamic_pointer_cast<CGameViewFrame>(mApps.back())) {
    if (frame->Pop()) mApps.pop_back();  // the frame leaves with its last title
  } else {
    mApps.pop_back();
  }
  if (mApps.empty()) mRootApp.reset();  // the last reference: the title is released here
  if (lowBatteryShutdown) return;

  mButtonMPI.SetTouchRate(50);
  mButtonMPI.SetTouchMode(kTouchModeDefault);
  if (!fromModule || handle == 0) return;
  PrintMemDebug("ExitPopUnloadApp: before", path.c_str(), 1943);
  mDebugMPI.DebugOut(kDbgLvlNoteable, "ExitPopUnloadApp: before UnloadModule %s\n", path.c_str());
  mKernelMPI.UnloadModule(handle);
  mDebugMPI.DebugOut(kDbgLvlNoteable, "ExitPopUnloadApp: module unloaded %d\n", static_cast<int>(handle));
  PrintMemDebug("ExitPopUnloadApp: after ", path.c_str(), 1949);
  if (mApps.empty()) CleanUpAfterLastTitle(path);
}

// The last title has gone: nothing of its graphics, sound or unfinished files stays behind,
// a patch it ran with is removed (the manager restarts without it), and legacy save data is
// backed up.
void CAppManager::CleanUpAfterLastTitle(Glib::ustring const& path) {
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    mDebugMPI.DebugOut(kDbgLvlImportant, "ExitPopUnloadApp: OGL context still active after unloading\n");
    eglTerminate(eglGetCurrentDisplay());
  }
  if (tDisplayHandle video = mDisplayMPI.GetCurrentDisplayHandle(kPixelFormatYUV420)) {
    mDisplayMPI.DestroyHandle(video, false);
  }
  StopAllAudioPlaying();
  mDebugMPI.DebugOut(kDbgLvlImportant, "ExitPopUnloadApp: aborting all Atomic I/O with fabortAllAtomic\n");
  fabortAllAtomic();

  BaseUtils* utils = BaseUtils::Instance();
  CSystemData* system = CSystemData::Instance();
  const std::string& raw = path.raw();
  const bool inCart = mCartridgeTitleRunning && raw.find(system->GetCartPath().raw()) != std::string::npos;
  if (inCart || raw.find(system->GetProgramFilesPath().raw()) != std::string::npos) {
    std::lock_guard<std::recursive_mutex> g(AppRequestLock());
    if (utils->IsPatched(path)) {
      utils->RemovePatch(path);
      if (!mShuttingDown) RequestTransition(kRestartApp);
    }
    if (appstate::gCartPulled != 0 && !mShuttingDown) RequestTransition(kRestartApp);
    mCartridgeTitleRunning = false;
    appstate::gCartTitleRunning = 0;
  }

  const tPlayerID slot = OZM::CSystem().GetCurrentPlayerID();
  const Glib::ustring game = system->GetCurrentGameID();
  if (!LegacySaveDataApplies(slot, game)) return;
  legacysave::Backup(legacysave::PlayerFolders(slot, game));
  const legacysave::Folders all = legacysave::AllPlayersFolders(game);
  const Glib::ustring allBackups(all.backup.raw().substr(0, all.backup.raw().size() - game.raw().size() - 1));
  if (utils->FileExists(all.data) && !utils->FileExists(allBackups)) utils->CreateDirectory(allBackups);
  legacysave::Backup(all);
}
