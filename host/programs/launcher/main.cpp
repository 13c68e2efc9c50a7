// Launcher stand-in: boots the host device on a fresh device root, reports what the device
// knows, then runs the application framework with the log-in title on the stand-in Flash-app
// module through the scripted session of the device image, writing the screen as a PNG
// picture at every change of the title stack and when the run ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <SparvoBase/AppManager.h>
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CartridgeControl.h"
#include "Plovix/Tessel/Host/CoreState.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/USBControl.h"
#include "pxos/FileSystem.h"

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "SessionScript.h"
#include "pxos/DeviceRoot.h"
#include "pxos/host/ScopedDeviceRoot.h"

using namespace Plovix::Tessel;

namespace {
const char kSession[] = "/usr/share/px-launcher/session.txt";
std::string gScreens;
int gPictures = 0;
size_t gDepth = 0;
CAppInterface* gTop = nullptr;

// At every update turn: when the title stack changed, the screen goes into a picture.
void OnTurn(int turn) {
  auto apps = CAppManager::Instance()->getApps();
  CAppInterface* top = apps.empty() ? nullptr : apps.back().get();
  if (apps.size() == gDepth && top == gTop) return;
  gDepth = apps.size();
  gTop = top;
  char name[64];
  snprintf(name, sizeof(name), "%02d-turn%05d-depth%zu.png", ++gPictures, turn, gDepth);
  const std::string path = gScreens + "/" + name;
  if (Host::WritePng(Host::ComposeScreen(), path)) printf("screen: %s\n", path.c_str());
}

// Schedules the session's events on the virtual clock; a line it cannot read is reported.
void LoadSession() {
  FILE* f = pxos::Fopen(kSession, "r");
  if (f == nullptr) {
    printf("session: none at %s\n", kSession);
    return;
  }
  std::string text;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;) text.append(chunk, n);
  fclose(f);
  pxsession::Session session;
  for (const pxsession::Refusal& r : pxsession::ReadSession(text, pxsession::Vocabulary::kTimed, session))
    printf("session: %s: %s\n", r.unknownKind ? "unknown event" : "unreadable line", r.line.c_str());
  for (const pxsession::Step& step : session.steps) {
    switch (step.kind) {
      case pxsession::Step::kDown: Host::InjectButton(step.keys, step.keys, Host::AtMSecs(step.at)); break;
      case pxsession::Step::kUp: Host::InjectButton(0, step.keys, Host::AtMSecs(step.at)); break;
      case pxsession::Step::kPower:
        Host::InjectPower(static_cast<tPowerState>(static_cast<int>(step.keys)), Host::AtMSecs(step.at));
        break;
      case pxsession::Step::kUSB: Host::InjectUSB(step.keys, step.driver, Host::AtMSecs(step.at)); break;
      case pxsession::Step::kCartridge: Host::InjectCartridge(step.keys, Host::AtMSecs(step.at)); break;
      default:  // the timed vocabulary has no other steps
        break;
    }
  }
}

// The stand-in Flash-app module and an empty main title where the framework looks for them.
bool InstallFlashApp() {
  std::ifstream in(PX_FLASHAPP_MODULE, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string module = pxos::HostPath(CSystemData::Instance()->GetFlashAppPath().raw());
  const std::string swf = pxos::HostPath((CSystemData::Instance()->GetBasePath() + "V7N/main.swf").raw());
  std::filesystem::create_directories(std::filesystem::path(module).parent_path());
  std::filesystem::create_directories(std::filesystem::path(swf).parent_path());
  std::ofstream(module, std::ios::binary) << bytes.str();
  std::ofstream(swf, std::ios::binary);
  return !bytes.str().empty();
}

int RunFramework(const std::string& screens) {
  gScreens = screens;
  std::filesystem::create_directories(gScreens);
  for (const auto& old : std::filesystem::directory_iterator(gScreens)) {
    if (old.path().extension() == ".png") std::filesystem::remove(old.path());
  }
  if (!InstallFlashApp()) {
    printf("framework: the stand-in Flash-app module is missing\n");
    return 2;
  }
  Host::FreezeClock(0);  // the session runs on the virtual clock, driven by this thread
  LoadSession();
  Host::AddTurnListener(OnTurn);
  const char* args[] = {"px-launcher"};
  const int result = CAppManager::Instance()->Run(1, args);
  gDepth = static_cast<size_t>(-1);  // the last screen too, whatever the stack
  OnTurn(-1);
  printf("framework: Run returned %d after %lu ms of device time; %d pictures in %s\n", result,
         CKernelMPI().GetElapsedTimeAsMSecs(), gPictures, gScreens.c_str());
  delete CAppManager::Instance();
  return result;
}
}  // namespace

int main(int argc, char** argv) {
  std::string image = argc > 1 ? argv[1] : "host/device_image";
  // The root this run lays outlives the library's singletons (made after it, so destroyed
  // first), then goes unless PX_KEEP_ROOT=1.
  static std::unique_ptr<pxos::ScopedDeviceRoot> device;
  if (pxos::DeviceRoot().empty()) {
    device.reset(new pxos::ScopedDeviceRoot(image, "/tmp/pxdev.XXXXXX"));
    if (!device->ok()) {
      fprintf(stderr, "px-launcher: cannot lay the device image %s\n", image.c_str());
      return 2;
    }
  }
  printf("device root: %s\n", pxos::DeviceRoot().c_str());
  printf("platform: %s (id %d, touch screen: %s)\n", GetPlatformName().c_str(), GetPlatformID(),
         HasPlatformCapability(kCapsTouchscreen) ? "yes" : "no");

  BaseUtils* utils = BaseUtils::Instance();
  printf("uptime of the data library: %d ms\n", utils->GetElapsedTimeAsMSecs());

  CSystemData* data = CSystemData::Instance();
  const struct {
    const char* name;
    Glib::ustring path;
  } folders[] = {
      {"root", data->GetRootPath()},           {"base", data->GetBasePath()},
      {"data", data->GetDataPath()},           {"program files", data->GetProgramFilesPath()},
      {"downloads", data->GetDownloadsPath()}, {"flash", data->GetFlashPath()},
  };
  CKernelMPI kernel;
  for (const auto& folder : folders) {
    printf("%s: %s\n", folder.name, folder.path.c_str());
    for (const auto& entry : kernel.GetFilesInDirectory(folder.path))
      printf("  %s%s\n", entry.c_str(), kernel.IsDirectory(entry) ? "/" : "");
  }
  printf("locale: %s (language pack %s)\n", data->GetLocaleCode().c_str(), data->GetLanguagePackPath().c_str());
  const int result = RunFramework(argc > 2 ? argv[2] : "build/screens");
  return result == 2 ? 2 : 0;
}
