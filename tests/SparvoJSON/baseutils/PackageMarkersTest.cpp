// Package markers and requests: doom markers and the critical-folder list, version
// comparison, request files and the launch wrapper, on real files in the device root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"

using namespace Plovix::Tessel;

namespace {
// Every test goes through the singleton that Instance() returns, so state the library keeps
// between calls, such as the cached platform type, is shared across tests in one process.
BaseUtils* MarkerUtils() { return BaseUtils::Instance(); }

// The critical-folder list HasDoomPackageCritical reads with the image's default platform and
// locale; tests rewrite or remove it to steer the check.
const char kCritical[] = "/PX/Base/V7D_en/Data/CriticalDoom.json";
// SetExternal and SetPatch write this launch wrapper and RemovePatch deletes it; IsExternal and
// IsPatched look at it.
const char kWrapper[] = "/tmp/bam-wrapper";
// The current player's inventory request folder on the image's platform (player 0 while none is set).
const std::string kMarkersInventory = "/PX/Bulk/Data/Uploads/0/WEK3-0x0017000C-999999/";

// Reduces a comparison to -1, 0 or 1. For example, Sign(7) is 1 - 0 = 1, so the tables state only
// an order while CompareVersion may return any magnitude.
int Sign(int n) { return (n > 0) - (n < 0); }

using pxtest::ModeOf;

// The cast lets a negative player wrap, so SetPlayer(-2) writes CurrProfile=0xFFFFFFFE, which the
// wrapper tests read back as player -2.
void SetPlayer(int player) {
  char line[32];
  snprintf(line, sizeof(line), "CurrProfile=0x%08X\n", static_cast<unsigned>(player));
  pxtest::WriteFile("/PX/Bulk/settings.cfg", line);
}

// The lines the marker checks write, each after its level, without those of the locale chain it asks.
std::string CriticalDebug() {
  // Only lines whose first 22 characters are "HasDoomPackageCritical" (exactly that name's length)
  // are kept, each prefixed with its level, such as "2:".
  std::string text;
  for (const auto& line : Host::CapturedDebug()) {
    if (line.text.compare(0, 22, "HasDoomPackageCritical") == 0) text += std::to_string(line.level) + ":" + line.text;
  }
  return text;
}
}  // namespace

TEST(CompareVersion, OrdersDottedVersions) {
  // Both strings are 64 characters and differ only in the 64th, past the 63 compared, so the pair
  // must compare equal.
  const std::string long5 = std::string(62, '1') + ".5", long4 = std::string(62, '1') + ".4";
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"1.10", "1.9", 1},
      {"1.9", "1.10", -1},
      {"2.0-1", "2.0_1", 0},
      {"", "1", 0},
      {"1", "", 0},
      {"1.2", "1.2.3", 0},
      {"1.2.3", "1.2", 0},
      {"010", "10", 1},
      {"1.2", "1.3", -1},
      {"2.0", "10.0", -1},
      {"1..2", "1.2", 0},
      {"..1__2--", "1.2", 0},
      {"1.0b", "1.0a", 1},
      {"...", "1", 0},
      {nullptr, "1", 0},
      {"1", nullptr, 0},
      {"1.0.0.0", "1.0.0.0", 0},
      // Only the first 63 characters count.
      {long5.c_str(), long4.c_str(), 0},
  };
  // Only the sign is checked; a failure prints both inputs, with a null one shown as "(null)".
  for (const auto& c : cases) {
    EXPECT_EQ(c.sign, Sign(MarkerUtils()->CompareVersion(c.a, c.b)))
        << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
  }
  // Segments are compared by length first: the difference is the result.
  EXPECT_EQ(1, MarkerUtils()->CompareVersion("1.10", "1.9"));
}

// A folder counts as doomed when it holds a "doom" file, with or without a trailing slash on its
// name; the argument-less form looks only at /PX/doom, and a marker in a child folder never dooms
// its parent.
TEST(DoomMarkers, FolderAndDeviceMarkers) {
  EXPECT_FALSE(MarkerUtils()->HasDoomPackage("/PX/Bulk/ProgramFiles/A"));
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/A/doom", "");
  EXPECT_TRUE(MarkerUtils()->HasDoomPackage("/PX/Bulk/ProgramFiles/A"));
  EXPECT_TRUE(MarkerUtils()->HasDoomPackage("/PX/Bulk/ProgramFiles/A/"));
  EXPECT_FALSE(MarkerUtils()->HasDoomPackage("/PX/Bulk/ProgramFiles"));
  EXPECT_FALSE(MarkerUtils()->HasDoomPackage());
  pxtest::WriteFile("/PX/doom", "");
  EXPECT_TRUE(MarkerUtils()->HasDoomPackage());
}

// The image's list names only folders that exist, so the check is false and writes no global
// marker, yet the level-2 line is still logged.
TEST(DoomCritical, TheImageIsNotDoomed) {
  Host::ClearCapturedDebug();
  EXPECT_FALSE(MarkerUtils()->HasDoomPackageCritical());
  EXPECT_EQ("2:HasDoomPackageCritical: global doom file detected\n", CriticalDebug());
  EXPECT_FALSE(pxtest::Exists("/PX/doom"));
}

// A missing file, truncated JSON, no FolderList, an array root, a string FolderList and an empty
// file each count as a damaged list.
TEST(DoomCritical, UnreadableListsCountAsDamaged) {
  const char* contents[] = {
      nullptr,  // no list
      "{\"FolderList\": [",
      "{}",
      "[\"/PX/Base\"]",
      "{\"FolderList\": \"/PX/Base\"}",
      "",
  };
  for (const char* content : contents) {
    if (content == nullptr)
      pxtest::RemoveAll(kCritical);
    else
      pxtest::WriteFile(kCritical, content);
    EXPECT_TRUE(MarkerUtils()->HasDoomPackageCritical()) << (content ? content : "no list");
  }
  // Damaged lists report true without writing /PX/doom.
  EXPECT_FALSE(pxtest::Exists("/PX/doom"));
  // An empty FolderList is a valid list with nothing missing, so the check turns false again.
  pxtest::WriteFile(kCritical, "{\"FolderList\": []}");
  EXPECT_FALSE(MarkerUtils()->HasDoomPackageCritical());
}

// A folder that does not exist, a folder holding its own doom marker, and a plain file are each
// reported missing at level 1, in list order; only the present folder passes.
TEST(DoomCritical, MissingAndCondemnedFoldersAreMarked) {
  pxtest::MakeDirs("/PX/Base/Present");
  pxtest::MakeDirs("/PX/Base/Condemned/Audio");
  pxtest::WriteFile("/PX/Base/Condemned/Audio/doom", "");
  pxtest::WriteFile("/PX/Base/AFile", "");
  pxtest::WriteFile(kCritical,
                    "{\"FolderList\": [\"/PX/Base/X/Audio/Voices\", \"/PX/Base/Present\", "
                    "\"/PX/Base/Condemned/Audio\", \"/PX/Base/AFile\"]}\n\n");
  Host::ClearCapturedDebug();
  EXPECT_TRUE(MarkerUtils()->HasDoomPackageCritical());
  EXPECT_EQ(
      "2:HasDoomPackageCritical: global doom file detected\n"
      "1:HasDoomPackageCritical: missing critical folder /PX/Base/X/Audio/Voices\n"
      "1:HasDoomPackageCritical: missing critical folder /PX/Base/Condemned/Audio\n"
      "1:HasDoomPackageCritical: missing critical folder /PX/Base/AFile\n",
      CriticalDebug());
  // Cut before "/Audio", parents created.
  EXPECT_TRUE(pxtest::Exists("/PX/Base/X/doom"));
  // Only the marker's parents are made, never the listed folder itself.
  EXPECT_FALSE(pxtest::Exists("/PX/Base/X/Audio"));
  EXPECT_TRUE(pxtest::Exists("/PX/Base/Condemned/doom"));
  // A folder found present gets no marker.
  EXPECT_FALSE(pxtest::Exists("/PX/Base/Present/doom"));
  EXPECT_TRUE(pxtest::Exists("/PX/doom"));
  // The global marker is written empty.
  EXPECT_EQ("", pxtest::ReadFile("/PX/doom"));
}

// A number, a relative path, a path climbing out with "..", and an empty entry make the list fail,
// but none of them leads to a marker anywhere.
TEST(DoomCritical, EntriesOutsideTheTreeGetNoMarkers) {
  pxtest::WriteFile(kCritical, "{\"FolderList\": [7, \"relative/Pack\", \"/PX/../escape\", \"\"]}");
  EXPECT_TRUE(MarkerUtils()->HasDoomPackageCritical());
  EXPECT_FALSE(pxtest::Exists("/PX/doom"));
  EXPECT_FALSE(pxtest::Exists("/escape"));
}

TEST(DoomCritical, ListFollowsPlatformAndLocale) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  // With Bremona and locale fr-ca, the check reads its list from the SlatAssets_fr folder, so it
  // is doomed until that list is written.
  Host::SetPlatformName("Bremona");
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=fr-ca\n");
  EXPECT_TRUE(MarkerUtils()->HasDoomPackageCritical());  // no SlatAssets_fr list yet
  pxtest::WriteFile("/PX/Base/SlatAssets_fr/Data/CriticalDoom.json", "{\"FolderList\": [\"/PX/Base\"]}");
  EXPECT_FALSE(MarkerUtils()->HasDoomPackageCritical());
}

TEST(DoomCritical, FamiliesWithoutAListAreDoomed) {
  PX_TEST_ALONE_IN_PROCESS();  // the platform type is cached for the process once known
  // Kobi has no list of its own: the check reports true but still writes no global marker.
  Host::SetPlatformName("Kobi");
  EXPECT_TRUE(MarkerUtils()->HasDoomPackageCritical());
  EXPECT_FALSE(pxtest::Exists("/PX/doom"));
}

TEST(PackageRequests, FileRaiseKeepAndWithdraw) {
  // The request file is named after the id, with ".txt", in the current player's inventory folder.
  const std::string file = kMarkersInventory + "WEK3-0x00170099-000000.txt";
  MarkerUtils()->RequestPackagePXC("WEK3-0x00170099-000000", "1.0");
  EXPECT_EQ("Command=AddToDevice\nVersion=1.0\n", pxtest::ReadFile(file));
  // The first request also creates a meta.inf beside the request files.
  EXPECT_TRUE(pxtest::Exists(kMarkersInventory + "meta.inf"));

  MarkerUtils()->RequestPackagePXC("WEK3-0x00170099-000000", "0.9");    // older: kept
  // "1.0.1" against "1.0" compares equal, since extra segments are ignored, so the file keeps 1.0.
  MarkerUtils()->RequestPackagePXC("WEK3-0x00170099-000000", "1.0.1");  // equal as far as both go: kept
  EXPECT_EQ("Command=AddToDevice\nVersion=1.0\n", pxtest::ReadFile(file));
  // "1.10" beats "1.0" because its last segment is longer, so the version is replaced.
  MarkerUtils()->RequestPackagePXC("WEK3-0x00170099-000000", "1.10");
  EXPECT_EQ("Command=AddToDevice\nVersion=1.10\n", pxtest::ReadFile(file));

  // Only the version moves; whatever else the file says stays.
  pxtest::WriteFile(file, "Command=Other\nVersion=2.0\nNote=x\n");
  MarkerUtils()->RequestPackagePXC("WEK3-0x00170099-000000", "2.1");
  EXPECT_EQ("Command=Other\nVersion=2.1\nNote=x\n", pxtest::ReadFile(file));

  // Removal deletes the request file.
  MarkerUtils()->RequestPackagePXCRemoval("WEK3-0x00170099-000000");
  EXPECT_FALSE(pxtest::Exists(file));
}

TEST(PackageRequests, FollowTheCurrentPlayer) {
  // Player 2 moves the inventory folder from Uploads/0 to Uploads/2.
  SetPlayer(2);
  MarkerUtils()->RequestPackagePXC("P", "3");
  EXPECT_EQ("Command=AddToDevice\nVersion=3\n",
            pxtest::ReadFile("/PX/Bulk/Data/Uploads/2/WEK3-0x0017000C-999999/P.txt"));
}

TEST(PackageRequests, IdsThatAreNotPlainNamesAreRefused) {
  pxtest::WriteFile("/PX/Bulk/Data/Uploads/keep.txt", "x");
  // Each id is refused by both calls. For example, "../../keep" would resolve from the inventory
  // folder to Uploads/keep.txt and overwrite the "x" checked below; "" would make a bare ".txt".
  for (const char* id : {"", "..", "../../keep", "a/b"}) {
    MarkerUtils()->RequestPackagePXC(id, "1.0");
    MarkerUtils()->RequestPackagePXCRemoval(id);
  }
  EXPECT_EQ("x", pxtest::ReadFile("/PX/Bulk/Data/Uploads/keep.txt"));
  EXPECT_FALSE(pxtest::Exists(kMarkersInventory + ".txt"));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Uploads/0/keep.txt"));
}

TEST(LaunchWrapper, ExternalAndPatchedForms) {
  SetPlayer(1);
  // IsExternal ignores its argument: it is true exactly while the wrapper exists, so "anything"
  // matches below.
  EXPECT_FALSE(MarkerUtils()->IsExternal("x"));
  EXPECT_TRUE(MarkerUtils()->SetExternal("/PX/Cart/Abc/x.so"));
  // The wrapper is one line: AppManager, the title and the player number; the mode must be
  // read-only and executable.
  EXPECT_EQ("AppManager /PX/Cart/Abc/x.so 1\n", pxtest::ReadFile(kWrapper));
  EXPECT_EQ(0555u, ModeOf(kWrapper));
  EXPECT_TRUE(MarkerUtils()->IsExternal("anything"));

  // Replaces the read-only wrapper.
  SetPlayer(-2);
  // SetPatch prepends the patch folder to LD_LIBRARY_PATH; the wrapped player -2 is printed
  // signed.
  EXPECT_TRUE(MarkerUtils()->SetPatch("/PX/Cart/lib/", "/PX/Cart/Abc/x.so"));
  EXPECT_EQ("LD_LIBRARY_PATH=/PX/Cart/lib/:$LD_LIBRARY_PATH AppManager /PX/Cart/Abc/x.so -2\n",
            pxtest::ReadFile(kWrapper));
  EXPECT_EQ(0555u, ModeOf(kWrapper));

  // RemovePatch ignores its argument and reports true even when no wrapper is left to delete.
  EXPECT_TRUE(MarkerUtils()->RemovePatch("unused"));
  EXPECT_FALSE(pxtest::Exists(kWrapper));
  EXPECT_FALSE(MarkerUtils()->IsExternal("x"));
  EXPECT_TRUE(MarkerUtils()->RemovePatch("again"));
}

TEST(LaunchWrapper, UnusualPathsAreQuotedForTheShell) {
  // With no settings file, the player number written is -1.
  pxtest::RemoveAll("/PX/Bulk/settings.cfg");
  // A space or ";" gets the path single-quoted, and an embedded ' becomes '\'' so the shell still
  // sees one word.
  MarkerUtils()->SetPatch("/PX/Bulk/Downloads/my libs", "/PX/Bulk/ProgramFiles/A/x;reboot's.so");
  EXPECT_EQ(
      "LD_LIBRARY_PATH='/PX/Bulk/Downloads/my libs':$LD_LIBRARY_PATH "
      "AppManager '/PX/Bulk/ProgramFiles/A/x;reboot'\\''s.so' -1\n",
      pxtest::ReadFile(kWrapper));
}

TEST(LaunchWrapper, UnwritableWrapperStillReportsTrue) {
  // With /tmp gone the wrapper cannot be written, yet SetExternal still returns true.
  pxtest::RemoveAll("/tmp");
  EXPECT_TRUE(MarkerUtils()->SetExternal("/PX/Cart/Abc/x.so"));
  EXPECT_FALSE(pxtest::Exists(kWrapper));
}

TEST(Patches, PatchFolderOfATitle) {
  // Cart titles use /PX/Cart/lib/. ProgramFiles titles use /PX/Bulk/Downloads/ plus PatchLibs, or
  // the bare downloads folder without the key. Any other location, or a relative title, gets "".
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Game/meta.inf", "PatchLibs=GamePatch-1/\n");
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Plain/meta.inf", "Name=Plain\n");
  // A patch folder that climbs out of the downloads would put a player's data on the library path.
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Climb/meta.inf", "PatchLibs=../Data/Local/1/PKG/\n");
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Up/meta.inf", "PatchLibs=..\n");
  // ".." inside a segment name, as in v1..2, is not a climb and is kept.
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Dots/meta.inf", "PatchLibs=v1..2/\n");
  struct Case {
    const char* title;
    const char* patch;
  } cases[] = {
      {"/PX/Cart/Abc/x.so", "/PX/Cart/lib/"},
      {"/PX/Bulk/ProgramFiles/Game/x.so", "/PX/Bulk/Downloads/GamePatch-1/"},
      {"/PX/Bulk/ProgramFiles/Plain/x.so", "/PX/Bulk/Downloads/"},
      {"/PX/Bulk/ProgramFiles/Climb/x.so", ""},
      {"/PX/Bulk/ProgramFiles/Up/x.so", ""},
      {"/PX/Bulk/ProgramFiles/Dots/x.so", "/PX/Bulk/Downloads/v1..2/"},
      {"/PX/Base/Main/x.so", ""},
      {"x.so", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.patch, MarkerUtils()->GetPatchPath(c.title).raw()) << c.title;
}

// The patch folder is a relative folder below the downloads: it reaches the wrapper's library
// path, where ":" would add folders of its own (an empty one is the current folder).
TEST(Patches, APatchFolderIsPlainSegmentsBelowTheDownloads) {
  // An empty PatchLibs gives the downloads folder itself, and a name without a final "/" is kept
  // as written; a colon, an absolute path, an empty segment, a ".." segment or a lone "/" each
  // give "".
  struct Case {
    const char* patchLibs;
    const char* patch;
  } cases[] = {
      {"GamePatch-1", "/PX/Bulk/Downloads/GamePatch-1"},
      {"GamePatch-1/lib/arm/", "/PX/Bulk/Downloads/GamePatch-1/lib/arm/"},
      {"", "/PX/Bulk/Downloads/"},
      {"Fix:/PX/Bulk/Data/Local/1/PKG/sharedobjects/ns/", ""},
      {"Fix::", ""},
      {"Fix:", ""},
      {"/PX/Bulk/Data/Local/1/PKG/", ""},
      {"GamePatch-1//lib/", ""},
      {"GamePatch-1/../../Data/Local/1/PKG/", ""},
      {"/", ""},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile("/PX/Bulk/ProgramFiles/Game/meta.inf", std::string("PatchLibs=") + c.patchLibs + "\n");
    EXPECT_EQ(c.patch, MarkerUtils()->GetPatchPath("/PX/Bulk/ProgramFiles/Game/x.so").raw()) << c.patchLibs;
  }
}

TEST(Patches, NewerPatchThanTheSystemLibraries) {
  const char* title = "/PX/Cart/Abc/x.so";
  EXPECT_FALSE(MarkerUtils()->HasPatch(title));  // no patch folder
  // HasPatch compares the patch folder's meta.inf Version with this one and is true only when the
  // patch is strictly newer. For example, 1.10 beats 1.9, while 1.9.1 is equal as far as both go.
  pxtest::WriteFile("/PX/Base/lib/meta.inf", "Version=1.9\n");
  struct Case {
    const char* meta;  // of the patch folder
    bool patch;
  } cases[] = {
      {"Version=1.10\n", true},   {"Version=1.9\n", false}, {"Version=1.8.5\n", false},
      {"Version=1.9.1\n", false}, {"Name=x\n", false},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile("/PX/Cart/lib/meta.inf", c.meta);
    EXPECT_EQ(c.patch, MarkerUtils()->HasPatch(title)) << c.meta;
  }
  // No system library version: any patch version is not newer than "".
  pxtest::RemoveAll("/PX/Base/lib");
  pxtest::WriteFile("/PX/Cart/lib/meta.inf", "Version=5\n");
  EXPECT_FALSE(MarkerUtils()->HasPatch(title));
}

TEST(Patches, PatchedWhenTheWrapperAndTheLibraryPathAgree) {
  const char* cartTitle = "/PX/Cart/Abc/x.so";
  const char* otherTitle = "/PX/Base/Main/x.so";
  // Tests in one process share the environment, so it is cleared before and after.
  unsetenv("LD_LIBRARY_PATH");
  // Without a wrapper nothing is patched.
  EXPECT_FALSE(MarkerUtils()->IsPatched(otherTitle));  // no wrapper
  MarkerUtils()->SetExternal(cartTitle);
  // The base title's patch folder is "", which counts as contained in any path.
  EXPECT_TRUE(MarkerUtils()->IsPatched(otherTitle));  // empty patch folder: always contained
  EXPECT_FALSE(MarkerUtils()->IsPatched(cartTitle));
  setenv("LD_LIBRARY_PATH", "/usr/lib:/PX/Cart/lib/:/lib", 1);
  // A cart title is patched only when its folder, /PX/Cart/lib/, is an element of LD_LIBRARY_PATH.
  EXPECT_TRUE(MarkerUtils()->IsPatched(cartTitle));
  setenv("LD_LIBRARY_PATH", "/PX/Cart/lib", 1);  // without the final "/"
  EXPECT_FALSE(MarkerUtils()->IsPatched(cartTitle));
  unsetenv("LD_LIBRARY_PATH");
}

TEST(Patches, CleanLaunchTag) {
  struct Case {
    const char* meta;  // nullptr: no meta.inf
    bool clean;
  } cases[] = {
      {"CleanLaunch=1\n", true},  {"CleanLaunch=0x00000001\n", true}, {"CleanLaunch=0\n", false},
      {"CleanLaunch=2\n", false}, {"CleanLaunch=yes\n", false},       {"Name=x\n", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    if (c.meta == nullptr)
      pxtest::RemoveAll("/PX/Bulk/ProgramFiles/T/meta.inf");
    else
      pxtest::WriteFile("/PX/Bulk/ProgramFiles/T/meta.inf", c.meta);
    EXPECT_EQ(c.clean, MarkerUtils()->HasExternalLaunch("/PX/Bulk/ProgramFiles/T/t.so")) << (c.meta ? c.meta : "none");
  }
  // A relative title with no ProgramFiles folder never reports an external launch.
  EXPECT_FALSE(MarkerUtils()->HasExternalLaunch("t.so"));
}
