// Loading a title: the path names a ".swf" title (run by the Flash-app module), a tutorial or
// a native module, possibly replaced by a legacy patch; a cartridge patch or an external
// launch restarts the manager instead. The module's CreateApp makes the pending title, which
// the tablets wrap in a view frame when the title asks for one.
#include <cstring>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/System.h>
#include <SparvoJSON/SystemData.h>
#include "internal/AppProcessState.h"
#include "internal/AppRequestLock.h"
#include "internal/LaunchPath.h"
#include "internal/TitleDocuments.h"
#include "internal/ViewFrameFactory.h"

using namespace Plovix::Tessel;

namespace {
// What step of the loading decided the module, its launch data and the title's folder.
struct LoadPlan {
  bool swf = false;
  std::string module;
  std::string folder;
  tSwfLaunchData swfRecord;
  bool swfQueryFixed = false;  // the query was made from the launch data (no replacing it)
  tTutorialLaunchData tutorialRecord{"", "", 0};
  tMathFactsLaunchData mathRecord{{0, 0, 0, 0}, ""};
  void* data = nullptr;  // what CreateApp gets, for a module title
};

// The launch data as the text it is for tutorials and Flash titles; null reads as "".
std::string LaunchText(void* launchData) {
  return launchData != nullptr ? static_cast<const Glib::ustring*>(launchData)->raw() : std::string();
}
}  // namespace

void CAppManager::LoadNewApp(Glib::ustring const& path, void* launchData) {
  const std::string raw = path.raw();
  const std::string extension = launchpath::Extension(raw);
  if (raw.rfind('.') == std::string::npos) {
    mDebugMPI.DebugOut(kDbgLvlNoteable, "WARNING:  LoadNewApp passed a path without an extension: %s\n", raw.c_str());
  } else {
    mDebugMPI.DebugOut(kDbgLvlCritical, "LoadNewApp path = %s\n", raw.c_str());
  }
  CSystemData* system = CSystemData::Instance();
  BaseUtils* utils = BaseUtils::Instance();
  const std::string base = system->GetBasePath().raw();
  const std::string tutorials = system->GetBaseTutorialPath().raw();
  const std::string flashApp = system->GetFlashAppPath().raw();

  LoadPlan plan;
  if (extension == ".swf") {
    plan.swf = true;
    plan.module = flashApp;
    std::string swfPath, query;
    launchpath::SplitQuery(raw, swfPath, query);
    plan.swfRecord = tSwfLaunchData{swfPath, query};
    plan.folder = launchpath::Folder(swfPath);
  } else {
    plan.module = raw;
    plan.data = launchData;
    if (raw == base + "lib/EnglishMathFactsTutorial.so") {
      plan.module = tutorials + "EnglishMathFactsTutorial.so";
      // The tutorial's four words come from the caller; without launch data they are 0.
      if (launchData != nullptr) memcpy(plan.mathRecord.words, launchData, sizeof(plan.mathRecord.words));
      plan.data = &plan.mathRecord;
      plan.folder = launchpath::Folder(plan.module);
    } else if (raw == base + "lib/TutorialApp.so") {
      const std::string text = LaunchText(launchData);
      if (text.size() > 4 && text.compare(0, 4, "JVT.") == 0) {
        plan.swf = true;
        plan.module = flashApp;
        plan.swfRecord = tSwfLaunchData{tutorials + "JVT_Tutorials.swf", "tutorialId=" + text};
        plan.swfQueryFixed = true;
        plan.folder = launchpath::Folder(plan.swfRecord.swfPath.raw());
      } else {
        plan.module = tutorials + "TutorialApp.so";
        plan.folder = launchpath::Folder(plan.module);
      }
    } else if (raw == tutorials + "EnglishMathFactsTutorial.so") {
      plan.mathRecord.text = LaunchText(launchData);
      plan.data = &plan.mathRecord;
      plan.folder = launchpath::Folder(raw);
    } else if (raw == tutorials + "TutorialApp.so") {
      plan.tutorialRecord = launchpath::ParseTutorialQuery(LaunchText(launchData));
      plan.data = &plan.tutorialRecord;
      plan.folder = launchpath::Folder(plan.module);
    } else {
      ApplyLegacyPatch(plan.module);
      plan.folder = launchpath::Folder(raw);
    }
    if (!plan.swf && !utils->FileExists(plan.module)) {
      mDebugMPI.DebugOut(kDbgLvlCritical, "Missing so file %s, canceling LoadNewApp\n", plan.module.c_str());
      return;
    }
  }
  if (plan.swf && !utils->FileExists(plan.swfRecord.swfPath)) {
    mDebugMPI.DebugOut(kDbgLvlCritical, "Missing swf file %s, canceling LoadNewApp\n", plan.swfRecord.swfPath.c_str());
    return;
  }
  if (RestartForPatchOrExternalLaunch(path, plan.module, plan.folder)) return;

  CButtonMPI buttons;
  buttons.SetTouchRate(50);
  buttons.SetTouchMode(kTouchModeDefault);
  if (CLogFile::Instance()->IsProfileSet()) {
    const tPlayerID slot = OZM::CSystem().GetCurrentPlayerID();
    appstate::gRestartSlot = slot;
    SetTempRestartPlayerID(slot, false);
  }
  PrintMemDebug("LoadNewApp: before", path.c_str(), 1706);

  const unsigned long handle = mKernelMPI.LoadModule(plan.module);
  if (handle == 0) {
    mDebugMPI.DebugOut(
        kDbgLvlCritical,
        "CAppManager::PushApp(CPath &newAppPath, void* userData), Could not LoadModule the application so, %s\n",
        plan.module.c_str());
    return;
  }
  auto create = reinterpret_cast<tCreateAppFcn>(mKernelMPI.RetrieveSymbolFromModule(handle, kCreateAppSymbol));
  if (create == nullptr) {
    mDebugMPI.DebugOut(
        kDbgLvlCritical,
        "CAppManager::PushApp(CPath &newAppPath, void* userData), Could not load Create App symbol, %s\n",
        plan.module.c_str());
    mKernelMPI.UnloadModule(handle);
    return;
  }
  boost::shared_ptr<CAppInterface> app;
  if (plan.swf) {
    // Launch data given for a Flash title is its query (a Glib::ustring); the object form of
    // launch data is for native modules only.
    if (launchData != nullptr && !plan.swfQueryFixed) plan.swfRecord.query = LaunchText(launchData);
    AddFpsMultiplier(plan.folder, plan.swfRecord.query);
    app = create(&plan.swfRecord);
  } else {
    app = create(plan.data);
  }
  utils->Assert(static_cast<bool>(app), "SparvoBase/Src/AppManager", 1810,
                "CGamesManager::PushApp(CPath &newAppPath, void* userData), Unable to call Create App, %s\n",
                plan.module.c_str());
  if (!app) {
    mKernelMPI.UnloadModule(handle);  // no title of the module is left
    return;
  }
  app->mAppPath = plan.folder;
  PrintMemDebug("LoadNewApp: after ", path.c_str(), 1812);
  if (app->mAppPath.raw().find("/Cart") != std::string::npos) {
    mCartridgeTitleRunning = true;
    appstate::gCartTitleRunning = 1;
  }
  ReportMainTitle(raw);
  app->mModuleHandle = static_cast<uint32_t>(handle);
  app->mLoadedFromModule = true;
  app = WrapInViewFrame(app, plan.folder);
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  TakePending(app);
}

// The Kobi patch map, then the Orb one, replace a module by one that exists.
void CAppManager::ApplyLegacyPatch(std::string& module) {
  struct Map {
    OZM::CJSonFile* doc;
    const char* message;
  } maps[] = {{&mKobiPatches, "KobiPatch detected: %s\n"}, {mOrbPatches, "OrbPatch detected: %s\n"}};
  for (const Map& map : maps) {
    if (map.doc == nullptr || !map.doc->mRoot.isObject() || !map.doc->mRoot.isMember(module)) continue;
    const OZM::Value& replacement = map.doc->mRoot[module];
    if (!replacement.isString() || !BaseUtils::Instance()->FileExists(replacement.asString())) continue;
    module = replacement.asString().raw();
    mDebugMPI.DebugOut(kDbgLvlNoteable, map.message, module.c_str());
    return;
  }
}

// A cartridge or program title with a newer patch, or one that wants a clean launch, is
// started again by the launcher: the manager restarts instead of loading it.
bool CAppManager::RestartForPatchOrExternalLaunch(Glib::ustring const& path, std::string const& module,
                                                  std::string const& folder) {
  BaseUtils* utils = BaseUtils::Instance();
  CSystemData* system = CSystemData::Instance();
  const bool patchable = folder.find(system->GetCartPath().raw()) != std::string::npos ||
                         folder.find(system->GetProgramFilesPath().raw()) != std::string::npos;
  if (patchable && utils->HasPatch(module) && !utils->IsPatched(module)) {
    const Glib::ustring patch = utils->GetPatchPath(module);
    utils->SetPatch(patch, path);
    mDebugMPI.DebugOut(kDbgLvlNoteable, "Cart patch detected: %s\n", patch.c_str());
  } else if (utils->HasExternalLaunch(path) && !utils->IsExternal(path)) {
    utils->SetExternal(path);
    mDebugMPI.DebugOut(kDbgLvlNoteable, "Game app external launch: %s\n", module.c_str());
  } else {
    return false;
  }
  mRestartVideoClean = true;
  std::lock_guard<std::recursive_mutex> g(AppRequestLock());
  mLaunchCount += 2;
  RequestTransition(kRestartApp);
  return true;
}

// On the platforms with a compatibility document, a Flash title may run at a multiple of its
// frame rate.
void CAppManager::AddFpsMultiplier(std::string const& folder, Glib::ustring& query) {
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  if (type != BaseUtils::kPlatformTypeTuva && type != BaseUtils::kPlatformTypeVestrima) return;
  OZM::Value entry;
  long multiplier = 0;
  if (!titledocs::CompatibilityEntry(OZM::CMetaInfo(folder).GetProductId(), entry)) return;
  if (!titledocs::CountOf(entry, "FlashFPSMult", multiplier)) return;
  query = launchpath::WithFpsMult(query.raw(), multiplier);
}

// Tells the cartridge manager whether the platform's main title is the one loading.
void CAppManager::ReportMainTitle(std::string const& path) {
  const char* main = nullptr;
  switch (BaseUtils::Instance()->GetPlatformType()) {
    case BaseUtils::kPlatformTypeTamsel: main = "V7N/main.swf"; break;
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima: main = "SLAT/main.swf"; break;
    case BaseUtils::kPlatformTypeTuva: main = "TUVA/main.swf"; break;
    default: return;
  }
  SendMsg2CartManager(path.find(main) != std::string::npos ? 1 : 0);
}

// On the tablets a title that asks for a view frame is hosted by one, unless a frame is on
// top already: then it goes into that frame when entered.
boost::shared_ptr<CAppInterface> CAppManager::WrapInViewFrame(boost::shared_ptr<CAppInterface> app,
                                                              std::string const& folder) {
  const BaseUtils::tPlatformType type = BaseUtils::Instance()->GetPlatformType();
  if (type != BaseUtils::kPlatformTypeBremona && type != BaseUtils::kPlatformTypeVestrima) return app;
  if (!mApps.empty() && boost::dynamic_pointer_cast<CGameViewFrame>(mApps.back())) return app;
  const Glib::ustring document = titledocs::ViewFrameDocument(folder, app->mAppPath);
  if (document.empty() || !BaseUtils::Instance()->FileExists(document)) return app;
  mDebugMPI.DebugOut(kDbgLvlImportant, "%s: loading ViewFrame %s\n", "LoadNewApp", document.c_str());
  return CreateViewFrame(app, document);
}
