// Hot-plug accessories: the USB device list as plain files under the device root, the
// factory locale from the manufacturing record, and the request files filed.
#include <gtest/gtest.h>

#include <string>

#include <SparvoJSON/BaseUtils.h>
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "mfg/MfgDataTestSupport.h"

using namespace Plovix::Tessel;

namespace {
// Every test goes through the one shared instance and reads its mHotPlugID and mHotPlugPath fields
// after a scan.
BaseUtils* HotPlugUtils() { return BaseUtils::Instance(); }

const std::string kUploads = "/PX/Bulk/Data/Uploads/";
// Request files of a scan land in this folder below kUploads; the tests remove kUploads + "0" to
// start clean.
const std::string kHotPlugInventory = "/PX/Bulk/Data/Uploads/0/WEK3-0x0017000C-999999/";

// Fakes a USB device in the sysfs layout under the device root; a null vendor or product leaves
// that file out, and the text is written exactly as given, so cases can try trailing newlines and
// either letter case.
void Attach(const std::string& name, const char* vendor, const char* product) {
  const std::string device = "/sys/class/usb_device/" + name + "/device/";
  pxtest::MakeDirs(device);
  if (vendor != nullptr) pxtest::WriteFile(device + "idVendor", vendor);
  if (product != nullptr) pxtest::WriteFile(device + "idProduct", product);
}

void SetFactoryLocale(const std::string& locale) { mfgtest::WriteRecordLocale(locale); }
}  // namespace

// Only the device root's stock entry usbdev1.1 is present; it is logged as vendor and product in
// eight upper-case hex digits, yet the scan reports nothing, leaves both out-arguments as they
// were and files no request.
TEST(HotPlug, TheRootHubIsNoAccessory) {
  Glib::ustring folder("unchanged");
  unsigned long id = 7;
  EXPECT_FALSE(HotPlugUtils()->HasHotPlugDevice(folder, id));
  EXPECT_EQ("unchanged", folder.raw());
  EXPECT_EQ(7ul, id);
  EXPECT_EQ(0u, HotPlugUtils()->mHotPlugID);
  EXPECT_FALSE(pxtest::Exists(kUploads + "0"));
  EXPECT_NE(std::string::npos,
            Host::CapturedDebugText().find("EnumDeviceCallback: /sys/class/usb_device/usbdev1.1: 1D6B0001\n"));
}

TEST(HotPlug, PackageByAccessoryAndFactoryLanguage) {
  struct Case {
    const char* locale;  // of the manufacturing record
    const char* vendor;
    const char* product;
    // Vendor in the upper 16 bits, product in the lower: 093a and 2801 give 0x093A2801, whatever
    // the letter case or trailing newline in the files.
    unsigned long id;
    const char* request;  // nullptr: no request (false)
    bool usbRequest;
  } cases[] = {
      {"en-us", "093a\n", "2801\n", 0x093A2801, "WEK3-0x00170038-000000", false},
      {"fr-fr", "093a\n", "2801\n", 0x093A2801, "WEK3-0x00180029-000000", false},
      {"en-gb", "1286", "203c", 0x1286203C, "WEK3-0x00170039-000000", false},
      {"fr-ca", "1286", "203C", 0x1286203C, "WEK3-0x0018003F-000000", false},
      {"en-us", "dead", "beef", 0xDEADBEEF, "WEK3-0x0017003A-000000", true},
      {"fr-fr", "dead", "beef", 0xDEADBEEF, "WEK3-0x00180040-000000", true},
      {"", "dead", "beef", 0xDEADBEEF, "WEK3-0x0017003A-000000", true},  // no locale: en-us
      {"de-de", "093a", "2801", 0x093A2801, nullptr, false},
  };
  for (const auto& c : cases) {
    // Each case starts with no request folder and no device, so files left by an earlier case
    // cannot pass its checks.
    pxtest::RemoveAll(kUploads + "0");
    pxtest::RemoveAll("/sys/class/usb_device/1-1");
    SetFactoryLocale(c.locale);
    Attach("1-1", c.vendor, c.product);
    Glib::ustring folder;
    unsigned long id = 0;
    const std::string what = std::string(c.locale) + " " + std::to_string(c.id);
    // The scan answers true exactly when it filed a request; the de-de case files nothing and
    // answers false.
    EXPECT_EQ(c.request != nullptr, HotPlugUtils()->HasHotPlugDevice(folder, id)) << what;
    if (c.request == nullptr) {
      EXPECT_FALSE(pxtest::Exists(kUploads + "0")) << what;
      continue;
    }
    EXPECT_EQ("/sys/class/usb_device/1-1", folder.raw()) << what;
    EXPECT_EQ(c.id, id) << what;
    EXPECT_EQ("Command=AddToDevice\nVersion=1.0\n", pxtest::ReadFile(kHotPlugInventory + c.request + ".txt")) << what;
    EXPECT_EQ(c.usbRequest, pxtest::Exists(kHotPlugInventory + "0xDEADBEEF.txt")) << what;
    if (c.usbRequest) {
      EXPECT_EQ("Command=RequestPackageForUSBDevice\nUSBDeviceID=0xDEADBEEF\n",
                pxtest::ReadFile(kHotPlugInventory + "0xDEADBEEF.txt"));
    }
  }
}

TEST(HotPlug, InstalledPackageMeansNoAccessoryScreen) {
  SetFactoryLocale("fr-fr");
  Attach("1-1", "093a", "2801");
  pxtest::MakeDirs("/PX/Bulk/Downloads/WEK3-0x00180029-100001");
  Glib::ustring folder;
  unsigned long id = 0;
  // A Downloads folder named with the code fr-fr's 093A2801 would request counts as an installed
  // package: the scan answers false and leaves both out-arguments alone.
  EXPECT_FALSE(HotPlugUtils()->HasHotPlugDevice(folder, id));
  EXPECT_TRUE(folder.empty());
  EXPECT_EQ(0ul, id);
  // The scan's finding is kept until the next scan.
  EXPECT_EQ(0x093A2801u, HotPlugUtils()->mHotPlugID);
  EXPECT_EQ("/sys/class/usb_device/1-1", HotPlugUtils()->mHotPlugPath.raw());
  EXPECT_FALSE(pxtest::Exists(kUploads + "0"));

  pxtest::RemoveAll("/sys/class/usb_device/1-1");
  // With the device gone the next scan clears both fields back to 0 and empty.
  EXPECT_FALSE(HotPlugUtils()->HasHotPlugDevice());
  EXPECT_EQ(0u, HotPlugUtils()->mHotPlugID);
  EXPECT_EQ("", HotPlugUtils()->mHotPlugPath.raw());
}

TEST(HotPlug, UnreadableIdsAndLists) {
  // Device 1-1 has no id files and reads as 0, which is passed over; 1-2's unreadable vendor reads
  // as 0 while product 0001 gives 0x00000001, a nonzero id that is taken.
  Attach("1-1", nullptr, nullptr);  // id 0
  Attach("1-2", "zz", "0001");      // vendor unreadable: 0x00000001 still counts
  pxtest::RemoveAll("/proc/mtd");   // no record: en-us
  EXPECT_TRUE(HotPlugUtils()->HasHotPlugDevice());
  EXPECT_EQ(0x00000001u, HotPlugUtils()->mHotPlugID);
  // An unknown id gets the USB request, its file named after the id in eight hex digits.
  EXPECT_TRUE(pxtest::Exists(kHotPlugInventory + "0x00000001.txt"));

  pxtest::RemoveAll("/sys/class/usb_device");
  // With no usb_device folder at all there is nothing to scan and the answer is false.
  EXPECT_FALSE(HotPlugUtils()->HasHotPlugDevice());
}

TEST(HotPlug, FamiliesWithoutAccessories) {
  PX_TEST_ALONE_IN_PROCESS();         // the platform type is cached for the process once known
  Host::SetPlatformName("VESTRIMA");  // the family is settled once per process
  Attach("1-1", "dead", "beef");
  // For this family the scan is skipped outright: no device callback line is logged and no request
  // folder is made.
  EXPECT_FALSE(HotPlugUtils()->HasHotPlugDevice());
  EXPECT_FALSE(pxtest::Exists(kUploads + "0"));
  EXPECT_TRUE(Host::CapturedDebugText().find("EnumDeviceCallback") == std::string::npos);
}
