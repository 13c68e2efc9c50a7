// The stack interface: requests of titles and the script plug-in, taking effect at the next
// turn; only the latest request of a turn survives.
#include <cstdio>

#include <SparvoBase/AppManager.h>
#include "internal/AppRequestLock.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

const char* transitionName[11] = {"kNone",     "kPushApp",   "kPopApp",   "kReplaceTopApp", "kReplaceAllWithApp",
                                  "kShutdown", "kUpdateApp", "kEmptyApp", "kStartApp",      "kRestartApp",
                                  "kLoginApp"};
bool bSplashPlaying = false;

namespace {
// The debug texts name the request that was cancelled.
const char* RequestName(int kind) {
  return kind == CAppManager::kPushApp         ? "PushApp"
         : kind == CAppManager::kReplaceTopApp ? "ReplaceTopApp"
                                               : "ReplaceAllWithApp";
}
}  // namespace

// A request with a path: the title is loaded now; the kind is recorded when a title is pending.
void CAppManager::RequestLoaded(int kind, Glib::ustring const& path, void* launchData) {
  LoadNewApp(path, launchData);
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  if (mPendingApp) {
    RequestTransition(kind);
  } else {
    mDebugMPI.DebugOut(kDbgLvlCritical, "%s was not loaded, cancelling %s\n", path.c_str(), RequestName(kind));
  }
}

// A request with a ready title.
void CAppManager::RequestReady(int kind, boost::shared_ptr<CAppInterface> app) {
  if (!app) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "newApp is null, cancelling %s\n", RequestName(kind));
    return;
  }
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  TakePending(app);
  RequestTransition(kind);
}

void CAppManager::PushApp(Glib::ustring const& path, void* launchData) { RequestLoaded(kPushApp, path, launchData); }

void CAppManager::ReplaceTopApp(Glib::ustring const& path, void* launchData) {
  mDebugMPI.DebugOut(kDbgLvlNoteable, launchData != nullptr ? "ReplaceTopApp: 1 DATA NOT NULL ..... \n"
                                                            : "ReplaceTopApp: 1 DATA IS  NULL ..... \n");
  RequestLoaded(kReplaceTopApp, path, launchData);
}

void CAppManager::ReplaceAllWithApp(Glib::ustring const& path, void* launchData) {
  RequestLoaded(kReplaceAllWithApp, path, launchData);
}

void CAppManager::PushApp(boost::shared_ptr<CAppInterface> app) { RequestReady(kPushApp, app); }
void CAppManager::ReplaceTopApp(boost::shared_ptr<CAppInterface> app) { RequestReady(kReplaceTopApp, app); }
void CAppManager::ReplaceAllWithApp(boost::shared_ptr<CAppInterface> app) { RequestReady(kReplaceAllWithApp, app); }

// A pending title that is replaced before it was entered is released; when it came from a
// module, the module goes after it (otherwise nothing would ever unload it).
void CAppManager::TakePending(boost::shared_ptr<CAppInterface> app) {
  boost::shared_ptr<CAppInterface> earlier = mPendingApp;
  mPendingApp = app;
  if (!earlier || earlier == app) return;
  const bool fromModule = earlier->mLoadedFromModule;
  const uint32_t handle = earlier->mModuleHandle;
  earlier.reset();
  if (fromModule) mKernelMPI.UnloadModule(handle);
}

void CAppManager::PopApp() { RequestTransition(kPopApp); }

void CAppManager::SetNextTransition(Transition const& transition) { RequestTransition(transition.kind); }

void CAppManager::ShutDown() { mShutDownRequested = true; }

boost::shared_ptr<CAppInterface> CAppManager::TopApp() {
  return mApps.empty() ? boost::shared_ptr<CAppInterface>() : mApps.back();
}

std::deque<boost::shared_ptr<CAppInterface>> CAppManager::getApps() { return mApps; }

bool CAppManager::GetPausable() { return mPausable; }
void CAppManager::SetPausable(bool pausable) { mPausable = pausable; }

tPlayerID GetTempRestartPlayerID() {
  int slot = -1;
  if (FILE* f = pxos::Fopen("/tmp/restart", "r")) {
    if (fscanf(f, "%d", &slot) != 1) slot = -1;
    fclose(f);
  }
  printf("get temp restart player id = %d\n", slot);
  return static_cast<tPlayerID>(slot);
}

void SetTempRestartPlayerID(tPlayerID, bool) {}
