// Launcher stand-in: boots the host device on a fresh device root and reports what the
// device knows. It grows into starting the application framework as that lands.
#include <cstdio>
#include <memory>
#include <string>

#include "BaseUtils.h"
#include "SystemData.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "pxos/DeviceRoot.h"
#include "pxos/host/ScopedDeviceRoot.h"

using namespace Plovix::Tessel;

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
      {"root", data->GetRootPath()},
      {"base", data->GetBasePath()},
      {"data", data->GetDataPath()},
      {"program files", data->GetProgramFilesPath()},
      {"downloads", data->GetDownloadsPath()},
      {"flash", data->GetFlashPath()},
  };
  CKernelMPI kernel;
  for (const auto& folder : folders) {
    printf("%s: %s\n", folder.name, folder.path.c_str());
    for (const auto& entry : kernel.GetFilesInDirectory(folder.path))
      printf("  %s%s\n", entry.c_str(), kernel.IsDirectory(entry) ? "/" : "");
  }
  printf("locale: %s (language pack %s)\n", data->GetLocaleCode().c_str(), data->GetLanguagePackPath().c_str());
  printf("not built yet: the application framework, titles and the factory program\n");
  return 0;
}
