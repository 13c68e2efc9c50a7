// Loading, entering and leaving titles: a title module is loaded through the kernel service
// and its CreateApp called (".swf" titles through the Flash-app module with their launch
// record); entering pushes the pending title; leaving pops it and only then unloads its module.
// The compatibility entries, patches, tutorials and save data come with their own work.
#include "AppManager.h"
#include "AppRequestLock.h"
#include "BaseUtils.h"
#include "SystemData.h"

using namespace Plovix::Tessel;

bool CAppManager::LoadNewApp(Glib::ustring const& path, void* launchData) {
  std::string target = path.raw(), query;
  const std::string::size_type mark = target.find('?');
  if (mark != std::string::npos) {
    query = target.substr(mark + 1);
    target.resize(mark);
  }
  const std::string::size_type dot = target.rfind('.');
  const bool swf = dot != std::string::npos && target.substr(dot) == ".swf";
  const Glib::ustring module = swf ? CSystemData::Instance()->GetFlashAppPath() : Glib::ustring(target);
  BaseUtils* utils = BaseUtils::Instance();
  if (!utils->FileExists(target) || !utils->FileExists(module)) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "%s does not exist\n", target.c_str());
    return false;
  }
  const unsigned long handle = mKernelMPI.LoadModule(module);
  if (handle == 0) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "Could not LoadModule %s\n", module.c_str());
    return false;
  }
  auto create = reinterpret_cast<tCreateAppFcn>(mKernelMPI.RetrieveSymbolFromModule(handle, kCreateAppSymbol));
  if (create == nullptr) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "Could not load Create App symbol %s\n", module.c_str());
    mKernelMPI.UnloadModule(handle);
    return false;
  }
  boost::shared_ptr<CAppInterface> app;
  {
    tSwfLaunchData record{Glib::ustring(target), Glib::ustring(query)};
    app = create(swf ? &record : launchData);
  }
  if (!app) {
    utils->Assert(false, "SparvoBase/Src/AppManager", __LINE__,
                  "CGamesManager::PushApp(CPath &newAppPath, void* userData), Unable to call Create App, %s\n",
                  module.c_str());
    mKernelMPI.UnloadModule(handle);  // nothing may stay pending; the module has no title left
    return false;
  }
  const std::string::size_type slash = target.rfind('/');
  app->mAppPath = slash == std::string::npos ? Glib::ustring("") : Glib::ustring(target.substr(0, slash + 1));
  app->mModuleHandle = static_cast<uint32_t>(handle);
  app->mLoadedFromModule = true;
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  TakePending(app);
  return true;
}

void CAppManager::PushEnterApp() {
  boost::shared_ptr<CAppInterface> app;
  {
    std::lock_guard<std::recursive_mutex> g(AppRequestLock());
    app.swap(mPendingApp);
  }
  // The pending title may have been dropped by the event thread since it was requested.
  if (!app) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "PushEnterApp: no pending title\n");
    return;
  }
  if (mApps.empty()) mRootApp = app;
  mApps.push_back(app);
  CSystemData::Instance()->SetCurrentTitlePath(app->mAppPath);
  mApps.back()->Enter();
}

void CAppManager::ExitPopUnloadApp() {
  if (mApps.empty()) return;
  mApps.back()->Exit();
  const bool fromModule = mApps.back()->mLoadedFromModule;
  const uint32_t handle = mApps.back()->mModuleHandle;
  if (mRootApp == mApps.back()) mRootApp.reset();
  mApps.pop_back();  // releases the title, whose code may go with its module next
  if (fromModule) mKernelMPI.UnloadModule(handle);
}
