// BaseUtils hot-plug accessories: finds an attached USB accessory in the kernel's device
// list, names the content package it needs in the factory language and requests it.
#include <SparvoJSON/BaseUtils.h>

#include <cstdio>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "mfg/MfgData.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {

const char kUsbDevices[] = "/sys/class/usb_device/";
const uint32_t kRootHub = 0x1D6B0001;  // the USB 1.1 root hub, always listed

// One half of the id: the hexadecimal text of a kernel file, 0 when it cannot be read.
uint32_t ReadHalf(Glib::ustring const& path) {
  FILE* file = pxos::Fopen(path.c_str(), "r");
  if (file == nullptr) return 0;
  unsigned int value = 0;
  if (fscanf(file, "%x", &value) != 1) value = 0;
  fclose(file);
  return value & 0xFFFF;
}

uint32_t AccessoryId(Glib::ustring const& device) {
  return (ReadHalf(device + "/device/idVendor") << 16) | ReadHalf(device + "/device/idProduct");
}

unsigned char EnumDeviceCallback(Glib::ustring const& device, void* data) {
  const uint32_t id = AccessoryId(device);
  CDebugMPI debug(0);
  debug.DebugOut(kDbgLvlNoteable, "%s: %s: %08X\n", "EnumDeviceCallback", device.c_str(), id);
  if (id == 0 || id == kRootHub) return 1;
  BaseUtils* utils = static_cast<BaseUtils*>(data);
  utils->mHotPlugID = id;
  utils->mHotPlugPath = device;
  return 0;
}

// The factory locale's language: the record's locale cut to five characters, "en-us"
// when the record cannot be read or holds none.
std::string FactoryLanguage() {
  const std::string locale = SparvoInternal::RecordedLocale();
  return locale.empty() ? "en" : locale.substr(0, 2);
}

// The content package of an accessory without its version suffix; "" for a language
// that has no accessory packages.
std::string PackageOf(uint32_t id, std::string const& language) {
  static const struct {
    uint32_t id;  // 0: any other accessory
    const char* english;
    const char* french;
  } kPackages[] = {
      {0x093A2801, "WEK3-0x00170038", "WEK3-0x00180029"},
      {0x1286203C, "WEK3-0x00170039", "WEK3-0x0018003F"},
      {0, "WEK3-0x0017003A", "WEK3-0x00180040"},
  };
  for (const auto& row : kPackages) {
    if (row.id != id && row.id != 0) continue;
    if (language == "en") return row.english;
    if (language == "fr") return row.french;
    return std::string();
  }
  return std::string();
}

// Accessories of the last row have no package of their own: the USB id itself is asked for.
bool NeedsUsbRequest(std::string const& package) {
  return package.compare(0, 15, "WEK3-0x0017003A") == 0 || package.compare(0, 15, "WEK3-0x00180040") == 0;
}

void RequestForAccessory(BaseUtils& utils, uint32_t id, std::string const& package) {
  utils.RequestPackagePXC(package + "-000000", "1.0");
  if (!NeedsUsbRequest(package)) return;
  char name[16];
  snprintf(name, sizeof(name), "0x%08X.txt", id);
  const Glib::ustring path = CSystemData::Instance()->GetManageInventoryPath() + name;
  CFileIO request;
  request.Open(path.c_str());
  request.SetStr("Command", "RequestPackageForUSBDevice");
  request.SetUInt("USBDeviceID", id);
  request.Write();
}

}  // namespace

bool BaseUtils::HasHotPlugDevice(Glib::ustring& folder, unsigned long& id) {
  mHotPlugID = 0;
  mHotPlugPath = "";
  const tPlatformType platform = GetPlatformType();
  if (platform == kPlatformTypeBremona || platform == kPlatformTypeVestrima) return false;
  EnumFolder(kUsbDevices, EnumDeviceCallback, kSelectFolders, this);
  if (mHotPlugID == 0) return false;

  const std::string package = PackageOf(mHotPlugID, FactoryLanguage());
  // Without a package for the factory language there is nothing to request.
  if (package.empty()) return false;
  if (DirectoryExists(CSystemData::Instance()->GetDownloadsPath() + package + "-100001")) return false;
  folder = mHotPlugPath;
  id = mHotPlugID;
  RequestForAccessory(*this, mHotPlugID, package);
  return true;
}

bool BaseUtils::HasHotPlugDevice() {
  Glib::ustring folder;
  unsigned long id = 0;
  return HasHotPlugDevice(folder, id);
}
