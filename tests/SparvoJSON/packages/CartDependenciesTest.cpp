// Cartridge dependency check: the missing-kind bits and the exact request files, per
// platform type (each test runs in its own process, so the platform type is fixed per test).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <SparvoJSON/CartDependencies.h>
#include <SparvoJSON/MetaInfo.h>
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "packages/PackageTestSupport.h"

using namespace Plovix::Tessel;
using pkgtest::Meta;
using pkgtest::Package;

namespace {
// The cartridge title folder; every Check call rewrites its meta.inf, so each case sees only its
// own Depends line.
const std::string kCartTitle = "/PX/Cart/Title";
// Program installs each application under this folder, one subfolder per name.
const std::string kPrograms = "/PX/Bulk/ProgramFiles/";

// The player-0 upload folder where the check files its requests. "Bremona" and "VESTRIMA" use the
// SLAT subfolder and every other name uses the WEK3 one, so "Tamsel" gives
// /PX/Bulk/Data/Uploads/0/WEK3-0x0017000C-999999/.
std::string Inventory(const std::string& platform) {
  const bool slat = platform == "Bremona" || platform == "VESTRIMA";
  return std::string("/PX/Bulk/Data/Uploads/0/") + (slat ? "SLAT-0x001E000C-999999/" : "WEK3-0x0017000C-999999/");
}

// Request files of the inventory folder, by package id, and removes them.
std::map<std::string, std::string> TakeRequests(const std::string& platform) {
  std::map<std::string, std::string> requests;
  const std::string folder = Inventory(platform);
  for (const std::string& name : pkgtest::DirectoryOrder(folder)) {
    // Only names longer than four characters that end in ".txt" count, so a bare ".txt" is
    // skipped. The key drops the extension, so "Doomed.txt" becomes "Doomed".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) {
      requests[name.substr(0, name.size() - 4)] = pxtest::ReadFile(folder + name);
    }
  }
  // Files are removed only after collecting, so the next case starts with an empty folder and
  // cannot count an earlier request as its own.
  for (const auto& request : requests) pxtest::RemoveAll(folder + request.first + ".txt");
  return requests;
}

// The exact content a request file must have: the AddToDevice command and the version the Depends
// item asked for.
std::string Wants(const std::string& version) { return "Command=AddToDevice\nVersion=" + version + "\n"; }

// Writes the title's meta.inf with the "Depends" items and runs the check.
unsigned long Check(const std::string& depends, const std::string& device = "TumbletRanger") {
  // An empty `depends` writes no Depends key at all, rather than an empty one.
  const std::string line = depends.empty() ? "" : "Depends=" + depends + "\n";
  Package(kCartTitle, Meta("Application", "CART-1", "Device=" + device + "\n" + line));
  // A fresh CMetaInfo reads the meta.inf just written. In the cases below, an unmet firmware or
  // program item sets 1, an unmet language pack sets 2, and both together give 3.
  return OZM::CMetaInfo(kCartTitle).CheckCartDependencies();
}

// Writes the meta.inf directly rather than through Meta, with Type, PackageID and Version quoted.
void LanguagePack(const std::string& folder, const std::string& id, const std::string& version) {
  Package("/PX/Bulk/" + folder, "Type=\"LanguagePack\"\nPackageID=\"" + id + "\"\nVersion=\"" + version + "\"\n");
}

// Every program shares PackageID "P", so the cases that pass, such as
// "SLAT-0x00990001-000000","1.5", show that programs are matched by their folder name under
// kPrograms.
void Program(const std::string& folder, const std::string& version) {
  Package(kPrograms + folder, "Type=\"Application\"\nPackageID=\"P\"\nVersion=\"" + version + "\"\n");
}

// One Depends value, the expected bits, and the exact request files keyed by package id; an empty
// map means no file may appear.
struct DependencyCase {
  const char* depends;
  unsigned long bits;
  std::map<std::string, std::string> requests;
};

// Each case checks and then drains the inventory folder, so the cases are independent; the Depends
// string is printed with any failure.
void RunCases(const std::string& platform, std::initializer_list<DependencyCase> cases) {
  for (const DependencyCase& c : cases) {
    EXPECT_EQ(c.bits, Check(c.depends)) << c.depends;
    EXPECT_EQ(c.requests, TakeRequests(platform)) << c.depends;
  }
}
}  // namespace

// With /etc/version at 1.2.0, the firmware item WEK3-0x00170029-000000 is met at "1.2.0" and
// requested at "1.2.1" with bit 1.
TEST(CartDependencies, Type2FirmwarePacksAndPrograms) {
  Host::SetPlatformName("Tamsel");
  pxtest::WriteFile("/etc/version", "1.2.0 build 77\n");
  LanguagePack("LanguagePack_fr", "WEK3-0x00170030-000002", "1.1.0");
  LanguagePack("BookPack_1", "WEK3-0x00170030-000001", "1.0.8");
  Program("KeyboardWidget", "2.0.0");
  Program("SLAT-0x00990001-000000", "1.5");
  Program("Doomed", "9.0");
  // The doom file makes the Doomed program count as absent even though its folder and meta.inf
  // exist, so its item gets a request.
  pxtest::WriteFile(kPrograms + "Doomed/doom", "");
  // Traced case: SLAT-0x001E0010 is an unknown program (bit 1) and WEK3-0x00170030-000009 is an
  // uninstalled pack (bit 2), so the result is 3 with two request files.
  RunCases("Tamsel", {
                         {"", 0, {}},  // the default pack is the book pack's id
                         {"\"WEK3-0x00170029-000000\",\"1.2.0\"", 0, {}},
                         {"\"WEK3-0x00170029-000000\",\"1.2.1\"", 1, {{"WEK3-0x00170029-000000", Wants("1.2.1")}}},
                         {"\"WEK3-0x00170030-000002\",\"1.1.0\"", 0, {}},
                         {"\"WEK3-0x00170030-000002\",\"1.1.1\"", 2, {{"WEK3-0x00170030-000002", Wants("1.1.1")}}},
                         {"\"SLAT-0x001E0003-000001\",\"2.0.0\",\"SLAT-0x00990001-000000\",\"1.5\"", 0, {}},
                         {"\"SLAT-0x001E0003-000001\",\"2.0.1\"", 1, {{"SLAT-0x001E0003-000001", Wants("2.0.1")}}},
                         {"\"Doomed\",\"1.0\"", 1, {{"Doomed", Wants("1.0")}}},
                         {"\"SLAT-0x001E0010-000000\",\"1.0\",\"WEK3-0x00170030-000009\",\"1.0\"",
                          3,
                          {{"SLAT-0x001E0010-000000", Wants("1.0")}, {"WEK3-0x00170030-000009", Wants("1.0")}}},
                         // A program with no version: the rest is skipped, the default pack is still checked.
                         {"\"SLAT-0x001B0008-000000\"", 0, {}},
                         {"\"SLAT-0x00990001-000000\",\"1.5\",\"Missing\"", 0, {}},
                         // A firmware id of another platform type is a program.
                         {"\"SLAT-0x00170029-000000\",\"0.1\"", 1, {{"SLAT-0x00170029-000000", Wants("0.1")}}},
                     });
  // Clears the captured output so the search below sees only this one check.
  Host::ClearCapturedDebug();
  Check("\"SLAT-0x001B0008-000000\"");
  bool logged = false;
  for (const auto& line : Host::CapturedDebug()) {
    // The module and level are compared as raw numbers along with the exact text.
    logged |=
        line.module == 641 && line.level == 2 && line.text == "Missing Version for Depends SLAT-0x001B0008-000000\n";
  }
  EXPECT_TRUE(logged);

  // Without the book pack the default pack is requested.
  pxtest::WriteFile("/PX/Bulk/BookPack_1/doom", "");
  // Once BookPack_1 is doomed, the default pack is requested under the book pack's id and its
  // version 1.0.8, with bit 2.
  RunCases("Tamsel",
           {
               {"\"SLAT-0x00990001-000000\",\"1.5\"", 2, {{"WEK3-0x00170030-000001", Wants("1.0.8")}}},
               {"\"SLAT-0x00990001-000000\",\"1.5\",\"Missing\"", 2, {{"WEK3-0x00170030-000001", Wants("1.0.8")}}},
               {"\"WEK3-0x00170030-000002\",\"1.0\"", 0, {}},  // a pack was named: no default
           });
}

// A title whose Device is "Kobi" gets 0 and no files, though its items are unmet and the last one
// has no version.
TEST(CartDependencies, LegacyTitleIsExempt) {
  Host::SetPlatformName("Tamsel");
  EXPECT_EQ(0u, Check("\"WEK3-0x00170029-000000\",\"99\",\"Missing\",\"1\"", "Kobi"));
  EXPECT_TRUE(TakeRequests("Tamsel").empty());
}

TEST(CartDependencies, UnreadableFirmwareVersionFilesNoRequest) {
  Host::SetPlatformName("Tamsel");
  LanguagePack("LanguagePack", "WEK3-0x00170030-000001", "1.0.8");
  // The firmware version is missing, empty, blank, or an over-long dotted string; each must give 0
  // and no request for the firmware item.
  for (const char* content : {static_cast<const char*>(nullptr), "", "   \n", "1.0.0.0.0.0.0.0.0.0.0.0 host"}) {
    if (content == nullptr)
      pxtest::RemoveAll("/etc/version");
    else
      pxtest::WriteFile("/etc/version", content);
    EXPECT_EQ(0u, Check("\"WEK3-0x00170029-000000\",\"2.0\"")) << (content ? content : "no file");
    EXPECT_TRUE(TakeRequests("Tamsel").empty());
  }
}

TEST(CartDependencies, FirstPackFolderInDirectoryOrderDecides) {
  Host::SetPlatformName("Tamsel");
  LanguagePack("LanguagePack_a", "WEK3-0x00170030-000001", "1.0.0");
  LanguagePack("LanguagePack_b", "WEK3-0x00170030-000001", "2.0.0");
  // Directory order depends on the filesystem, so the test asks which folder comes first. If it is
  // b (2.0.0), "1.5" is met and gives 0; if it is a (1.0.0), the result is 2.
  const bool newFirst =
      pkgtest::FirstInDirectoryOrder("/PX/Bulk/", {"LanguagePack_a", "LanguagePack_b"}) == "LanguagePack_b";
  EXPECT_EQ(newFirst ? 0u : 2u, Check("\"WEK3-0x00170030-000001\",\"1.5\""));
}

TEST(CartDependencies, Type5RewritesTheLanguagePackPrefix) {
  // Must run alone, because a platform type cached by an earlier test would carry over.
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  Host::SetPlatformName("VESTRIMA");
  pxtest::WriteFile("/etc/version", "3.1\n");
  LanguagePack("LanguagePack_de", "ZEMS-0x001E000F-000004", "3.0.22.210");
  RunCases("VESTRIMA",
           {
               {"\"WEK3-0x00170030-000003\",\"1.0\"", 2, {{"ZEMS-0x001E000F-000003", Wants("1.0")}}},
               {"\"WEK3-0x00170030-000004\",\"3.0.22.210\"", 0, {}},
               {"\"ZEMS-0x001E000F-000004\",\"3.0.22.211\"", 2, {{"ZEMS-0x001E000F-000004", Wants("3.0.22.211")}}},
               {"\"SLAT-0x00170029-000000\",\"3.2\",\"ZEMS-0x001E000F-000004\",\"1\"",
                1,
                {{"SLAT-0x00170029-000000", Wants("3.2")}}},
               {"", 2, {{"ZEMS-0x001E000F-000001", Wants("3.0.22.210")}}},
           });
}

TEST(CartDependencies, Type4TreatsOtherIdsAsPrograms) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  Host::SetPlatformName("TUVA");
  LanguagePack("LanguagePack", "HOVS-0x00170030-000001", "1.0.0");
  Program("WEK3-0x00170029-000000", "1.0");
  // On TUVA, a WEK3 firmware id is looked up as a program (installed 1.0). Even the installed
  // pack's own HOVS id, named directly, counts as an unmet program with bit 1.
  RunCases("TUVA", {
                       {"\"WEK3-0x00170029-000000\",\"1.0\"", 0, {}},
                       {"\"WEK3-0x00170029-000000\",\"1.1\"", 1, {{"WEK3-0x00170029-000000", Wants("1.1")}}},
                       {"\"HOVS-0x00170030-000001\",\"1.0.0\"", 1, {{"HOVS-0x00170030-000001", Wants("1.0.0")}}},
                       {"\"WEK3-0x00170030-000001\",\"1.0.0\"", 0, {}},  // rewritten to the installed pack
                       {"\"Bad/../Id\",\"1.0\"", 1, {}},                 // never a request outside the folder
                   });
}

TEST(CartDependencies, Type3LanguagePacks) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  Host::SetPlatformName("Bremona");
  LanguagePack("LanguagePack_es", "SLAT-0x001E000F-000002", "1.0.0");
  // On Bremona, the default pack is SLAT-0x001E000F-000001 at the installed pack's version. The
  // WEK3 pack item at 0.9 is met, matching the installed -000002 at 1.0.0.
  RunCases("Bremona", {
                          {"", 2, {{"SLAT-0x001E000F-000001", Wants("1.0.0")}}},
                          {"\"SLAT-0x001E000F-000002\",\"1.0.0\"", 0, {}},
                          {"\"WEK3-0x00170030-000002\",\"0.9\"", 0, {}},
                      });
}

TEST(CartDependencies, PlatformWithoutLanguagePacksRequiresNone) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  Host::SetPlatformName("Unknown");
  // With no language packs on this platform, an empty Depends asks for nothing.
  EXPECT_EQ(0u, Check(""));
  EXPECT_EQ(1u, Check("\"Missing\",\"1.0\""));
  // The listing is taken directly in the player-0 folder, where this platform's "Missing.txt" is
  // expected; no request may be named by a bare pack suffix.
  const std::vector<std::string> names = pkgtest::DirectoryOrder("/PX/Bulk/Data/Uploads/0/");
  EXPECT_EQ(1, std::count(names.begin(), names.end(), "Missing.txt"));
  EXPECT_EQ(0, std::count(names.begin(), names.end(), "-000001.txt"));
}
