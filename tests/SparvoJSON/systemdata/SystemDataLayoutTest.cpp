// CSystemData folders: the fixed layout, the per-player and per-package folders, the
// inventory folder and the deprecated getters' warnings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <functional>
#include <string>

#include <SparvoJSON/SystemData.h>
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"

using namespace Plovix::Tessel;

namespace {
CSystemData* Data() { return CSystemData::Instance(); }

using pxtest::IsDir;

// settings.cfg gets only CurrProfile, written as the hex string the caller gives.
void SetCurrentPlayer(const std::string& value) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=" + value + "\n");
}

// A title folder with a meta.inf, made current.
void EnterLayoutTitle(const std::string& folder, const std::string& meta) {
  // meta.inf is written first, so it is in place when the title becomes current.
  pxtest::WriteFile(folder + "meta.inf", meta);
  Data()->SetCurrentTitlePath(folder);
}
}  // namespace

// Player 1 is current for the "local current" case and for the upload folder.
TEST(SystemDataLayout, PathExamples) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\n");
  struct Case {
    const char* name;
    std::function<CPath()> get;
    const char* path;
  } cases[] = {
      {"root", [] { return Data()->GetRootPath(); }, "/PX/"},
      {"cart", [] { return Data()->GetCartPath(); }, "/PX/Cart/"},
      {"base", [] { return Data()->GetBasePath(); }, "/PX/Base/"},
      {"data", [] { return Data()->GetDataPath(); }, "/PX/Bulk/Data/"},
      {"program files", [] { return Data()->GetProgramFilesPath(); }, "/PX/Bulk/ProgramFiles/"},
      {"downloads", [] { return Data()->GetDownloadsPath(); }, "/PX/Bulk/Downloads/"},
      {"avatars", [] { return Data()->GetAvatarsPath(); }, "/PX/Base/KobiAvatars/"},
      {"default avatar", [] { return Data()->GetDefaultAvatarPath(); }, "/PX/Base/KobiAvatars/Avatar1/"},
      {"CYOs", [] { return Data()->GetCYOsPath(); }, "/PX/Bulk/Downloads/"},
      {"MDLs", [] { return Data()->GetMDLsPath(); }, "/PX/Bulk/Downloads/"},
      {"flash", [] { return Data()->GetFlashPath(); }, "/PX/Base/Flash/"},
      {"flash app", [] { return Data()->GetFlashAppPath(); }, "/PX/Base/Flash/FlashApp.so"},
      {"pet resources", [] { return Data()->GetPetResourcesPath(); }, "/PX/Base/PetResources/"},
      {"universal audio", [] { return Data()->GetUniversalAudioPath(); }, "/PX/Bulk/LanguagePack/Audio/"},
      {"default art", [] { return Data()->GetDefaultArtPath(); }, "/PX/Bulk/LanguagePack/Art/"},
      {"customized art", [] { return Data()->GetCustomizedArtPath(); }, "/PX/Bulk/LanguagePack/Art/"},
      {"universal art", [] { return Data()->GetUniversalArtPath(); }, "/PX/Bulk/LanguagePack/Art/"},
      {"common pack", [] { return Data()->GetLanguagePackPath(false); }, "/PX/Bulk/LanguagePack/"},
      {"profile 1", [] { return Data()->GetDataProfilePath(kPlayerID_1); }, "/PX/Bulk/Data/Local/1/"},
      {"profile -1", [] { return Data()->GetDataProfilePath(kPlayerID_NOTSET); }, "/PX/Bulk/Data/Local/-1/"},
      {"profile -3", [] { return Data()->GetDataProfilePath(kPlayerID_CURRENT); }, "/PX/Bulk/Data/Local/-3/"},
      {"log 0", [] { return Data()->GetDataProfileLogPath(kPlayerID_0); }, "/PX/Bulk/Data/Uploads/0/"},
      {"log 2", [] { return Data()->GetDataProfileLogPath(kPlayerID_2); }, "/PX/Bulk/Data/Uploads/2/"},
      {"log guest", [] { return Data()->GetDataProfileLogPath(kPlayerID_GUEST); }, ""},
      {"log none", [] { return Data()->GetDataProfileLogPath(kPlayerID_NOTSET); }, ""},
      {"log all", [] { return Data()->GetDataProfileLogPath(kPlayerID_ALL); }, ""},
      {"log 11", [] { return Data()->GetDataProfileLogPath(static_cast<tPlayerID>(11)); },
       "/PX/Bulk/Data/Uploads/All/"},
      {"log 0x10B", [] { return Data()->GetDataProfileLogPath(static_cast<tPlayerID>(0x10B)); },
       "/PX/Bulk/Data/Uploads/All/"},
      {"local all", [] { return Data()->GetLocalDataPath(kPlayerID_ALL, "pkg"); }, "/PX/Bulk/Data/Local/All/pkg/"},
      {"local none", [] { return Data()->GetLocalDataPath(kPlayerID_NOTSET, "pkg"); }, "/PX/Bulk/Data/Local/-1/pkg/"},
      {"local current", [] { return Data()->GetLocalDataPath(kPlayerID_CURRENT, "pkg"); },
       "/PX/Bulk/Data/Local/1/pkg/"},
      {"local own", [] { return Data()->GetLocalDataPath(kPlayerID_2, "."); }, "/PX/Bulk/Data/Local/2/./"},
      {"local 7", [] { return Data()->GetLocalDataPath(static_cast<tPlayerID>(7), "p"); }, "/PX/Bulk/Data/Local/7/p/"},
      {"upload", [] { return Data()->GetUploadDataPath("x"); }, "/PX/Bulk/Data/Uploads/1//x/"},
  };
  // Traced: profile paths put -1 and -3 into the path as they are; the log path is "" for guest,
  // unset and all, and "All" for ids past the player slots such as 11 and 0x10B; with no title the
  // upload path has an empty package segment.
  for (const auto& c : cases) EXPECT_EQ(c.path, c.get().raw()) << c.name;
}

// GetDataProfilePath and GetDataProfileLogPath only compute paths, while GetLocalDataPath creates
// its folder.
TEST(SystemDataLayout, FoldersAreCreatedOnlyByTheGettersThatSaySo) {
  EXPECT_EQ("/PX/Bulk/Data/Local/1/", Data()->GetDataProfilePath(kPlayerID_1).raw());
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/1"));
  Data()->GetDataProfileLogPath(kPlayerID_2);
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Uploads/2"));

  Data()->GetLocalDataPath(kPlayerID_ALL, "pkg");
  EXPECT_TRUE(IsDir("/PX/Bulk/Data/Local/All/pkg"));
  pxtest::WriteFile("/PX/Bulk/Data/Local/0/p/keep.txt", "keep");
  // A folder that already exists keeps its files when it is asked for again.
  EXPECT_EQ("/PX/Bulk/Data/Local/0/p/", Data()->GetLocalDataPath(kPlayerID_0, "p").raw());
  EXPECT_EQ("keep", pxtest::ReadFile("/PX/Bulk/Data/Local/0/p/keep.txt"));
}

// A package id of "..", one containing a slash, or an absolute one gives "" and creates nothing,
// not even the part before the slash.
TEST(SystemDataLayout, LocalDataOfAPackageIdThatClimbsIsRefusedAndMakesNothing) {
  for (const char* id : {"..", "../../../../../flags/made-by-title", "a/b", "x/..", "/abs"}) {
    EXPECT_EQ("", Data()->GetLocalDataPath(kPlayerID_0, id).raw()) << id;
  }
  EXPECT_FALSE(pxtest::Exists("/flags/made-by-title"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/0/a"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/0/x"));
  // The player's own folder, and a plain package, as before.
  EXPECT_EQ("/PX/Bulk/Data/Local/0//", Data()->GetLocalDataPath(kPlayerID_0, "").raw());
  EXPECT_EQ("/PX/Bulk/Data/Local/0/..a/", Data()->GetLocalDataPath(kPlayerID_0, "..a").raw());
}

// A title without a package id keeps its data in the player's own folder; one whose id is not
// a folder name gets no data folder at all (an empty path), and nothing is made for it.
TEST(SystemDataLayout, AnEmptyPackageIdNamesThePlayersFolderARefusedOneNone) {
  SetCurrentPlayer("0x00000001");
  pxtest::WriteFile("/PX/Bulk/Data/Local/1/profile.dsc", "Name=One\n");
  struct Case {
    const char* meta;   // nullptr: no meta.inf
    const char* local;  // GetLocalDataPath of the current player and package
    const char* upload;
    const char* game;  // GetDataProfileGamePath(1)
  } cases[] = {
      {nullptr, "/PX/Bulk/Data/Local/1//", "/PX/Bulk/Data/Uploads/1//Photos/", "/PX/Bulk/Data/Local/1/"},
      {"PackageID=\n", "/PX/Bulk/Data/Local/1//", "/PX/Bulk/Data/Uploads/1//Photos/", "/PX/Bulk/Data/Local/1/"},
      {"PackageID=PKG-1\n", "/PX/Bulk/Data/Local/1/PKG-1/", "/PX/Bulk/Data/Uploads/1/PKG-1/Photos/",
       "/PX/Bulk/Data/Local/1/PKG-1/"},
      {"PackageID=../Climb\n", "", "", ""},
      {"PackageID=P\nDeviceAltPkgID=..\n", "", "", ""},
      {"PackageID=.\n", nullptr, "", ""},  // the getter takes "." from the system's own callers
  };
  // Each case starts without the title folder and without Uploads, so the folder check at the end
  // reflects that case only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meta != nullptr ? c.meta : "no meta.inf");
    pxtest::RemoveAll("/PX/Bulk/ProgramFiles/T");
    pxtest::RemoveAll("/PX/Bulk/Data/Uploads");
    if (c.meta != nullptr)
      EnterLayoutTitle("/PX/Bulk/ProgramFiles/T/", std::string("Type=Application\n") + c.meta + "Version=1\n");
    else
      Data()->SetCurrentTitlePath("/PX/Bulk/ProgramFiles/T/");
    const CPath package = Data()->GetCurrentGamePackageID();
    // "." is left out of the local check; the other lookups still refuse it.
    if (c.local != nullptr) EXPECT_EQ(c.local, Data()->GetLocalDataPath(kPlayerID_CURRENT, package).raw());
    EXPECT_EQ(c.upload, Data()->GetUploadDataPath("Photos").raw());
    EXPECT_EQ(c.game, Data()->GetDataProfileGamePath(kPlayerID_1).raw());
    // Uploads is created exactly when the upload path is non-empty.
    EXPECT_EQ(*c.upload != '\0', IsDir("/PX/Bulk/Data/Uploads"));
  }
  // The refused ids made nothing outside the player's folders, and player 1's profile is
  // untouched.
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/Climb"));
  EXPECT_EQ("Name=One\n", pxtest::ReadFile("/PX/Bulk/Data/Local/1/profile.dsc"));
}

// Traced: no settings file gives the guest's folder 3, 0 to 3 give their own, 0xFFFFFFFE gives
// All, and 9, which is no slot, falls back to 3; each folder is created.
TEST(SystemDataLayout, UploadFolderFollowsTheCurrentPlayer) {
  EnterLayoutTitle("/PX/Bulk/ProgramFiles/Game/", "Type=Application\nPackageID=PKG-1\nVersion=1\n");
  struct Case {
    const char* setting;  // nullptr: no settings file
    const char* folder;
  } cases[] = {
      {nullptr, "/PX/Bulk/Data/Uploads/3/PKG-1/x/"},  // no player: the guest's folder
      {"0x00000000", "/PX/Bulk/Data/Uploads/0/PKG-1/x/"}, {"0x00000002", "/PX/Bulk/Data/Uploads/2/PKG-1/x/"},
      {"0x00000003", "/PX/Bulk/Data/Uploads/3/PKG-1/x/"}, {"0xFFFFFFFE", "/PX/Bulk/Data/Uploads/All/PKG-1/x/"},
      {"0x00000009", "/PX/Bulk/Data/Uploads/3/PKG-1/x/"},
  };
  for (const auto& c : cases) {
    if (c.setting == nullptr)
      pxtest::RemoveAll("/PX/Bulk/settings.cfg");
    else
      SetCurrentPlayer(c.setting);
    EXPECT_EQ(c.folder, Data()->GetUploadDataPath("x").raw()) << (c.setting ? c.setting : "none");
    EXPECT_TRUE(IsDir(c.folder)) << c.folder;
  }
}

// With the legacy flag, micro downloads move to KobiMDLs and game folders use the title folder's
// name (Abc) instead of the package id.
TEST(SystemDataLayout, LegacyFlagSwitchesMicroDownloadsAndGameFolders) {
  EnterLayoutTitle("/PX/Cart/Abc/", "Type=Application\nPackageID=PKG-2\nVersion=1\n");
  Data()->SetKobiLegacyFlag(true);
  EXPECT_EQ("/PX/Base/KobiMDLs/", Data()->GetMDLsPath().raw());
  EXPECT_EQ("/PX/Bulk/Data/Local/All/Abc/", Data()->GetDataGamePath().raw());
  EXPECT_TRUE(IsDir("/PX/Bulk/Data/Local/All/Abc"));
  EXPECT_EQ("/PX/Bulk/Data/Local/1/Abc/", Data()->GetDataProfileGamePath(kPlayerID_1).raw());

  Data()->SetKobiLegacyFlag(false);
  EXPECT_EQ("/PX/Bulk/Downloads/", Data()->GetMDLsPath().raw());
  EXPECT_EQ("/PX/Bulk/Data/Local/All/PKG-2/", Data()->GetDataGamePath().raw());
  struct Case {
    uint32_t type;
    const char* path;
  } cases[] = {{0, "/PX/Bulk/Data/Local/2/PKG-2/"},
               {1, "/PX/Bulk/Data/Local/2/PKG-2/"},
               {2, "/PX/Bulk/Data/Uploads/2/PKG-2/"},
               {3, ""}};
  // Storage types 0 and 1 give Local, 2 gives Uploads and 3 gives ""; each non-empty folder is
  // created.
  for (const auto& c : cases) {
    EXPECT_EQ(c.path, Data()->GetDataProfileGamePath(kPlayerID_2, static_cast<tStorageType>(c.type)).raw());
    if (*c.path != '\0') { EXPECT_TRUE(IsDir(c.path)) << c.path; }
  }

  // A title with no package id gets the bare All folder.
  Data()->SetCurrentTitlePath("/PX/Cart/NoMeta/");  // no package id
  EXPECT_EQ("/PX/Bulk/Data/Local/All/", Data()->GetDataGamePath().raw());
}

// Each deprecated getter's first line is a warning of module 0x281 at level 5; the two-argument
// GetDataProfileGamePath uses its own wording.
TEST(SystemDataLayout, DeprecatedGettersWarnAtLevelFive) {
  const std::string warning = "WARNING:  Use of a deprecated function: Plovix::Tessel::CPath CSystemData::";
  struct Case {
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {[] { Data()->GetDataPath(); }, warning + "GetDataPath()\n"},
      {[] { Data()->GetUniversalAudioPath(); }, warning + "GetUniversalAudioPath()\n"},
      {[] { Data()->GetDefaultArtPath(); }, warning + "GetDefaultArtPath()\n"},
      {[] { Data()->GetCustomizedArtPath(); }, warning + "GetCustomizedArtPath()\n"},
      {[] { Data()->GetUniversalArtPath(); }, warning + "GetUniversalArtPath()\n"},
      {[] { Data()->GetDataGamePath(); }, warning + "GetDataGamePath()\n"},
      {[] { Data()->GetDataProfileGamePath(kPlayerID_0); }, warning + "GetDataProfileGamePath(tPlayerID)\n"},
      {[] { Data()->GetDataProfileGamePath(kPlayerID_0, kStorageUpload); },
       "WARNING:  Use of deprecated function:  CSystemData::GetDataProfileGamePath(...)\n"},
  };
  Data();  // the constructor sets the level first
  for (const auto& c : cases) {
    Host::ClearCapturedDebug();
    c.call();
    const auto lines = Host::CapturedDebug();
    ASSERT_FALSE(lines.empty()) << c.text;
    EXPECT_EQ(0x281, lines[0].module);
    EXPECT_EQ(5, lines[0].level);
    EXPECT_EQ(c.text, lines[0].text);
  }
  Host::ClearCapturedDebug();
  // Getters that are not deprecated log nothing.
  Data()->GetBasePath();
  Data()->GetFlashAppPath();
  EXPECT_TRUE(Host::CapturedDebug().empty());
}

// An unknown platform gives a folder without a package-style name, under player 0 when no settings
// file exists, with a meta.inf holding only the type.
TEST(SystemDataLayout, InventoryFolderWithoutAPlatformPrefix) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  Host::SetPlatformName("Unknown");
  EXPECT_EQ("/PX/Bulk/Data/Uploads/0/", Data()->GetManageInventoryPath().raw());  // no player: 0
  EXPECT_EQ("Type=ManageInventory\n", pxtest::ReadFile("/PX/Bulk/Data/Uploads/0/meta.inf"));
}

// Each known platform gives a folder named from a prefix, the product id and a suffix, and a
// meta.inf listing device, product id and type.
TEST(SystemDataLayout, InventoryFolderPerPlatform) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  struct Case {
    const char* platform;
    const char* folder;
    const char* meta;
  } cases[] = {
      {"Tamsel", "/PX/Bulk/Data/Uploads/1/WEK3-0x0017000C-999999/",
       "Device=TumbletRanger\nProductID=0x0017000C\nType=ManageInventory\n"},
      {"TUVA", "/PX/Bulk/Data/Uploads/1/WEK3-0x0017000C-999999/",
       "Device=TumbletRangerPlus\nProductID=0x0017000C\nType=ManageInventory\n"},
      {"Bremona", "/PX/Bulk/Data/Uploads/1/SLAT-0x001E000C-999999/",
       "Device=FoliantRanger\nProductID=0x001E000C\nType=ManageInventory\n"},
  };
  SetCurrentPlayer("0x00000001");
  // The platform type is known once per process; each case runs in a child process.
  for (const auto& c : cases) {
    // Each case runs in a child process, which reports mismatches on stderr, exits 1 on any, and
    // removes player 1's uploads so the next child starts without them.
    EXPECT_EXIT(
        {
          Host::SetPlatformName(c.platform);
          // The child's stderr is shown when it fails: each mismatch as got/want.
          const std::string folder = Data()->GetManageInventoryPath().raw();
          const std::string meta = pxtest::ReadFile(std::string(c.folder) + "meta.inf");
          std::string diff;
          if (folder != c.folder) diff += "folder: " + folder + "\n  want: " + c.folder + "\n";
          if (meta != c.meta) diff += "meta.inf:\n" + meta + "  want:\n" + c.meta;
          fputs(diff.c_str(), stderr);
          pxtest::RemoveAll("/PX/Bulk/Data/Uploads/1");
          std::exit(diff.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.platform;
  }
}

// A second call returns the same folder and does not write the deleted meta.inf again.
TEST(SystemDataLayout, InventoryFolderIsDescribedOnlyOnce) {
  Host::SetPlatformName("Tamsel");
  const std::string folder = Data()->GetManageInventoryPath().raw();
  ASSERT_TRUE(pxtest::Exists(folder + "meta.inf"));
  pxtest::RemoveAll(folder + "meta.inf");
  EXPECT_EQ(folder, Data()->GetManageInventoryPath().raw());
  EXPECT_FALSE(pxtest::Exists(folder + "meta.inf"));
}

// Calling SetRootPaths again keeps the base folder and the cached locale but sets the language
// pack back to the common one.
TEST(SystemDataLayout, SetRootPathsAgainKeepsTheFolders) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=fr-ca\n");
  EXPECT_EQ("fr-ca", Data()->GetLocaleCode().raw());
  EXPECT_TRUE(Data()->SetRootPaths());
  EXPECT_EQ("/PX/Base/", Data()->GetBasePath().raw());
  // The pack returns to the common one while the locale stays cached.
  EXPECT_EQ("/PX/Bulk/LanguagePack/", Data()->GetLanguagePackPath().raw());
  EXPECT_EQ("fr-ca", Data()->GetLocaleCode().raw());
}
