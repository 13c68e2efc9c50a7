// Create-your-own activities: finding the package, the manifest answers, and the player's
// progress in progress.json.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>

#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/CyoItem.h>
#include <SparvoJSON/SystemData.h>
#include "../../common/BoundedChild.h"
#include "../../common/TogetherInChildren.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "packages/PackageTestSupport.h"

using namespace Plovix::Tessel;
using OZM::CCyo;

namespace {
// Root of every test activity; an expected path is this root, the folder name and a trailing
// slash, e.g. "/PX/Bulk/Downloads/Words/".
const std::string kCyos = "/PX/Bulk/Downloads/";
// Four items with CompletionParam 3, so size() is 4 and the valid indices run from 0 to 3.
const char kManifest[] =
    "{\"ID\": \"words-1\", \"CompletionParam\": 3, \"ItemList\": ["
    "{\"Val\": \"cat\", \"Audio\": \"a/cat.ogg\"}, {\"Val\": \"dog\", \"Audio\": \"a/dog.ogg\"},"
    "{\"Val\": \"sun\", \"Audio\": \"a/sun.ogg\"}, {\"Val\": \"hat\", \"Audio\": \"a/hat.ogg\"}]}";

// An activity package: curriculum, access lines, and its manifest file.
void Activity(const std::string& name, const std::string& curriculum, const std::string& access,
              const std::string& manifest = kManifest) {
  // The meta.inf gets PackageID "PKG-" + name, and that ID names the player's progress folder that
  // Progress and WriteProgress build. CurriculumType, ManifestFile=list.json and the access line
  // are appended as its extra lines.
  pkgtest::Package(kCyos + name, pkgtest::Meta("CYODataset", "PKG-" + name,
                                               "CurriculumType=" + curriculum + "\nManifestFile=list.json\n" + access));
  pxtest::WriteFile(kCyos + name + "/list.json", manifest);
}

// For player 1 and "Words" this reads /PX/Bulk/Data/Local/1/PKG-Words/progress.json; the tests
// take "" to mean that no file exists there.
std::string Progress(int player, const std::string& name) {
  return pxtest::ReadFile("/PX/Bulk/Data/Local/" + std::to_string(player) + "/PKG-" + name + "/progress.json");
}

void WriteProgress(int player, const std::string& name, const std::string& text) {
  pxtest::WriteFile("/PX/Bulk/Data/Local/" + std::to_string(player) + "/PKG-" + name + "/progress.json", text);
}
}  // namespace

// The activity is found by curriculum name. Audio paths are joined to the package folder, so
// "a/hat.ogg" becomes ".../Words/a/hat.ogg".
TEST(Cyo, ManifestAnswers) {
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  CCyo cyo(kPlayerID_0, "Spelling");
  ASSERT_TRUE(cyo.IsLoaded());
  EXPECT_EQ(kCyos + "Words/", cyo.GetPath().raw());
  EXPECT_EQ("words-1", cyo.GetID().raw());
  EXPECT_EQ(4u, cyo.size());
  EXPECT_EQ(3u, cyo.GetCompletionParameters());
  EXPECT_EQ("dog", cyo.GetValue(1).raw());
  EXPECT_EQ(kCyos + "Words/a/hat.ogg", cyo.GetAudio(3).raw());
  EXPECT_EQ("", cyo.GetValue(4).raw());
  EXPECT_EQ(4u, cyo.size());  // looking past the end adds nothing
}

TEST(Cyo, WhichPackageEachPlayerAndTypeFinds) {
  Activity("Doomed", "MathFacts", "DeviceAccess=1\n");
  pxtest::WriteFile(kCyos + "Doomed/doom", "");
  pxtest::MakeDirs(kCyos + "NoMeta");
  // This meta.inf has no PackageID, Version or ManifestFile.
  pkgtest::Package(kCyos + "Invalid", "Type=\"CYODataset\"\nCurriculumType=MathFacts\nDeviceAccess=1\n");
  Activity("LowerCase", "mathfacts", "DeviceAccess=1\n");
  Activity("Slots01", "MathFacts", "ProfileAccess=0,1\n");
  Activity("Everyone", "MathPlus", "DeviceAccess=1\n");
  Activity("NoCurriculum", "", "DeviceAccess=1\n");
  Activity("Custom", "Phonics", "ProfileAccess=2\n");

  struct Case {
    int player;
    std::string name;  // empty: by type
    OZM::tCyoCurricType type;
    std::string found;
  } cases[] = {
      {0, "", OZM::kCyoCurricMathFacts, "Slots01"},
      {1, "", OZM::kCyoCurricMathFacts, "Slots01"},
      {2, "", OZM::kCyoCurricMathFacts, ""},
      {2, "", OZM::kCyoCurricMathPlus, "Everyone"},
      {3, "", OZM::kCyoCurricMathPlus, "Everyone"},
      {1, "", OZM::kCyoCurricSpelling, ""},
      {2, "Phonics", OZM::kCyoCurricByName, "Custom"},
      {0, "Phonics", OZM::kCyoCurricByName, ""},
      {0, "mathfacts", OZM::kCyoCurricByName, "LowerCase"},
      {0, "", OZM::kCyoCurricByName, ""},  // no name: not the package without a curriculum
      {0, "", static_cast<OZM::tCyoCurricType>(7), ""},
  };
  for (const Case& c : cases) {
    const tPlayerID player = static_cast<tPlayerID>(c.player);
    // By-name cases use the string constructor. All others use the curriculum-type constructor,
    // including 7, a value that no case name gives.
    std::unique_ptr<CCyo> cyo = c.type == OZM::kCyoCurricByName ? std::make_unique<CCyo>(player, c.name)
                                                                : std::make_unique<CCyo>(player, c.type);
    // The expected path ends in a slash. When nothing is found it is "", and IsLoaded must then be
    // false.
    const std::string expected = c.found.empty() ? "" : kCyos + c.found + "/";
    EXPECT_EQ(expected, cyo->GetPath().raw()) << c.player << " " << c.name << " " << c.type;
    EXPECT_EQ(!c.found.empty(), cyo->IsLoaded());
  }
}

// All four packages qualify, so the winner depends only on readdir order. The helper reads that
// order from the host folder instead of assuming alphabetical order.
TEST(Cyo, FirstUsablePackageInDirectoryOrderIsTaken) {
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) Activity(name, "MathFacts", "DeviceAccess=1\n");
  const std::string first = pkgtest::FirstInDirectoryOrder(kCyos, {"Alpha", "Beta", "Gamma", "Delta"});
  CCyo cyo(kPlayerID_1, OZM::kCyoCurricMathFacts);
  EXPECT_EQ(kCyos + first + "/", cyo.GetPath().raw());
}

// CurrProfile 0x00000002 makes player 2 current for the constructors that take no player. Words
// grants only profile 2, so finding it at all shows the setting was used.
TEST(Cyo, CurrentPlayerComesFromTheSettings) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000002\n");
  Activity("Words", "Spelling", "ProfileAccess=2\n");
  {
    // byType is destroyed before byName is built, so byName can only learn the status from
    // progress.json under Local/2.
    CCyo byType(OZM::kCyoCurricSpelling);
    EXPECT_TRUE(byType.SetStatus(0, OZM::kCyoStatusCompleted));
  }
  CCyo byName(Glib::ustring("Spelling"));
  EXPECT_EQ(OZM::kCyoStatusCompleted, byName.GetStatus(0));
  EXPECT_NE("", Progress(2, "Words"));
}

// Item 0 is null, and item 1 carries Tries and a top-level Kept key. The save at 204 keeps the
// null, Tries and Kept and changes only Status. It rewrites the file with single spaces after
// colons, no spaces after commas and two trailing newlines.
TEST(Cyo, StatusRoundTripThroughProgressFile) {
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  WriteProgress(1, "Words", "{\"ItemList\":  [null, {\"Status\":  0, \"Tries\":  4}], \"Kept\":  true}");
  {
    CCyo cyo(kPlayerID_1, "Spelling");
    EXPECT_EQ(OZM::kCyoStatusNotCompleted, cyo.GetStatus(1));
    ASSERT_TRUE(cyo.SetStatus(1, OZM::kCyoStatusCompleted));
    EXPECT_EQ("{\"ItemList\": [null,{\"Status\": 1,\"Tries\": 4}],\"Kept\": true}\n\n", Progress(1, "Words"));
    // Index 2 lies past the two stored entries, so the list grows; the Invalid status is stored
    // and read back like any other value (210).
    ASSERT_TRUE(cyo.SetStatus(2, OZM::kCyoStatusInvalid));
  }
  CCyo again(kPlayerID_1, "Spelling");
  // A null entry reads as not completed.
  EXPECT_EQ(OZM::kCyoStatusNotCompleted, again.GetStatus(0));
  EXPECT_EQ(OZM::kCyoStatusCompleted, again.GetStatus(1));
  EXPECT_EQ(OZM::kCyoStatusInvalid, again.GetStatus(2));
  EXPECT_EQ("", Progress(0, "Words"));  // another player's progress is untouched
}

// The loop runs once with no progress file and once with a file holding item 0's Tries. Each pass
// ends with all three sets in the file, so each save merges into what is on disk.
TEST(Cyo, TwoObjectsOnOneActivityKeepEachOthersStatuses) {
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  for (const char* progress : {"", "{\"ItemList\": [{\"Status\": 0, \"Tries\": 2}], \"Kept\": 1}"}) {
    if (*progress != '\0') WriteProgress(1, "Words", progress);
    {
      CCyo first(kPlayerID_1, "Spelling");
      CCyo second(kPlayerID_1, "Spelling");
      ASSERT_TRUE(first.SetStatus(0, OZM::kCyoStatusCompleted));
      EXPECT_EQ(OZM::kCyoStatusNotCompleted, second.GetStatus(3));
      ASSERT_TRUE(second.SetStatus(2, OZM::kCyoStatusCompleted));
      // first still answers from its own read, so second's saved status for item 2 is not seen.
      EXPECT_EQ(OZM::kCyoStatusNotCompleted, first.GetStatus(2));  // each answers what it read and set
      ASSERT_TRUE(first.SetStatus(1, OZM::kCyoStatusInvalid));
    }  // each saves again as it goes
    CCyo again(kPlayerID_1, "Spelling");
    EXPECT_EQ(OZM::kCyoStatusCompleted, again.GetStatus(0)) << progress;
    EXPECT_EQ(OZM::kCyoStatusInvalid, again.GetStatus(1)) << progress;
    EXPECT_EQ(OZM::kCyoStatusCompleted, again.GetStatus(2)) << progress;
    EXPECT_EQ(OZM::kCyoStatusNotCompleted, again.GetStatus(3)) << progress;
  }
  // Traced for the second pass: item 0 keeps Tries 2 with Status 1, and item 1 holds Invalid,
  // which is written as 2. Item 2 holds 1, and item 3 stays null because second.GetStatus(3)
  // padded the list without setting a status.
  EXPECT_EQ("{\"ItemList\": [{\"Status\": 1,\"Tries\": 2},{\"Status\": 2},{\"Status\": 1},null],\"Kept\": 1}\n\n",
            Progress(1, "Words"));
}

// A progress file that no longer holds a document when the object saves is replaced by the
// object's own, as a save always did.
TEST(Cyo, ProgressThatNoLongerParsesIsReplacedWhole) {
  // The object read a valid file, and then the file is overwritten with "[1,". The save writes
  // item 0 with Status 1 and Kept from that earlier read, plus the new item 1.
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  WriteProgress(1, "Words", "{\"ItemList\": [{\"Status\": 1}], \"Kept\": 1}");
  {
    CCyo cyo(kPlayerID_1, "Spelling");
    WriteProgress(1, "Words", "[1,");
    ASSERT_TRUE(cyo.SetStatus(1, OZM::kCyoStatusCompleted));
    EXPECT_EQ("{\"ItemList\": [{\"Status\": 1},{\"Status\": 1}],\"Kept\": 1}\n\n", Progress(1, "Words"));
  }
}

// A progress file that exists but cannot be read when the object saves (here one past the
// size a document may have) is no missing file: the save fails and leaves it, and says so. The
// status stays in memory and is saved once the file reads again.
TEST(Cyo, ProgressThatCannotBeReadIsLeftAsItIs) {
  // 600 << 20 is 629,145,600 bytes. truncate grows the file to that size with the object already
  // built, so the refusal comes from the save's own read.
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  WriteProgress(1, "Words", "{\"ItemList\": [{\"Status\": 1}]}");
  const std::string path = pxtest::Host("/PX/Bulk/Data/Local/1/PKG-Words/progress.json");
  {
    CCyo cyo(kPlayerID_1, "Spelling");
    // Growing the file with truncate makes it unreadable while keeping a size that can be checked
    // exactly at 264.
    ASSERT_EQ(0, truncate(path.c_str(), off_t(600) << 20));
    Host::ClearCapturedDebug();
    EXPECT_FALSE(cyo.SetStatus(1, OZM::kCyoStatusCompleted));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(off_t(600) << 20, st.st_size);
    EXPECT_NE(std::string::npos,
              Host::CapturedDebugText().find("CCyo::SaveProgress() left /PX/Bulk/Data/Local/1/PKG-Words/progress.json "
                                             "as it is: it could not be read"));
    // The destructor's save re-reads this newer content, so item 0 ends with the file's Status 2
    // rather than the 1 the object read, and item 1 gets the pending 1 (270).
    WriteProgress(1, "Words", "{\"ItemList\": [{\"Status\": 2}], \"Kept\": 1}");
  }
  EXPECT_EQ("{\"ItemList\": [{\"Status\": 2},{\"Status\": 1}],\"Kept\": 1}\n\n", Progress(1, "Words"));
}

// A progress.json the object could not read when it was made (a folder, a file past the size
// a document may have) is left while it stands there. Once the name holds nothing, the statuses
// the object set are saved, by a later status or by its destructor alone.
TEST(Cyo, ProgressRefusedAtTheStartIsSavedOnceItsNameHoldsNothing) {
  // There are four runs in total: a folder or an oversized file stands at the name, and each is
  // tried with and without a later set.
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  const std::string logical = "/PX/Bulk/Data/Local/1/PKG-Words/progress.json";
  for (bool folder : {true, false}) {
    for (bool setAgain : {false, true}) {
      SCOPED_TRACE(std::string(folder ? "folder" : "file past the bound") + (setAgain ? ", set again" : ""));
      pxtest::RemoveAll(logical);
      if (folder) {
        pxtest::MakeDirs(logical);
      } else {
        pxtest::WriteFile(logical, "{}");
        ASSERT_EQ(0, truncate(pxtest::Host(logical).c_str(), off_t(600) << 20));
      }
      {
        CCyo cyo(kPlayerID_1, "Spelling");
        ASSERT_TRUE(cyo.IsLoaded());
        // The set is refused and the obstacle is left in place, as the stat check below confirms.
        EXPECT_FALSE(cyo.SetStatus(1, OZM::kCyoStatusCompleted));
        struct stat st;
        ASSERT_EQ(0, stat(pxtest::Host(logical).c_str(), &st));
        EXPECT_TRUE(folder ? S_ISDIR(st.st_mode) : st.st_size == off_t(600) << 20);
        pxtest::RemoveAll(logical);
        if (setAgain) {
          EXPECT_TRUE(cyo.SetStatus(2, OZM::kCyoStatusInvalid));
          // The later set also writes item 1's earlier refused status. Item 0, never touched, is
          // null, and Invalid appears as 2.
          EXPECT_EQ("{\"ItemList\": [null,{\"Status\": 1},{\"Status\": 2}]}\n\n", Progress(1, "Words"));
          EXPECT_TRUE(cyo.SetStatus(2, OZM::kCyoStatusCompleted));
        }
      }
      // Without setAgain only the destructor saves, writing item 1 alone. With it, item 2 ends
      // completed after its second set.
      EXPECT_EQ(setAgain ? "{\"ItemList\": [null,{\"Status\": 1},{\"Status\": 1}]}\n\n"
                         : "{\"ItemList\": [null,{\"Status\": 1}]}\n\n",
                Progress(1, "Words"));
    }
  }
}

namespace {
// Sets item i's status for every i of the given parity below `items`, each through an object
// of its own; 0 when every set was saved.
int SetEachThroughANewObject(int parity, int items) {
  // Parity 0 takes the even indices and parity 1 the odd ones, so for 200 items each side does 100
  // sets. Each set builds a fresh CCyo, so each set is a save of its own; the function returns 1
  // at the first refused save.
  for (int i = parity; i < items; i += 2) {
    CCyo cyo(kPlayerID_1, "Spelling");
    if (!cyo.SetStatus(static_cast<unsigned long>(i), OZM::kCyoStatusCompleted)) return 1;
  }
  return 0;
}
}  // namespace

// Two processes setting statuses of one activity, each through new objects, lose none: each
// save re-reads, applies and replaces progress.json under the folder's lock.
TEST(Cyo, TwoProcessesSettingStatusesLoseNone) {
  // The two children work on one progress.json at the same time, and the test requires 0 from the
  // combined run. Any save that overwrote another's status without merging would leave an item not
  // completed and be counted in lost.
  const int kItems = 200;
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  const int answer = pxtest::InBoundedChild(
      [&] { return pxtest::TogetherInChildren(2, [&](int c) { return SetEachThroughANewObject(c, kItems); }); });
  ASSERT_EQ(0, answer);
  CCyo again(kPlayerID_1, "Spelling");
  int lost = 0;
  for (int i = 0; i < kItems; ++i)
    lost += again.GetStatus(static_cast<unsigned long>(i)) == OZM::kCyoStatusCompleted ? 0 : 1;
  EXPECT_EQ(0, lost);
}

// Only reading item 3 pads the list to four null entries, and the destructor saves that padding
// although no status was set.
TEST(Cyo, ReadingFreshProgressLeavesNullEntries) {
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  {
    CCyo cyo(kPlayerID_0, "Spelling");
    EXPECT_EQ(OZM::kCyoStatusNotCompleted, cyo.GetStatus(3));
  }
  EXPECT_EQ("{\"ItemList\": [null,null,null,null]}\n\n", Progress(0, "Words"));
}

// 1 << 32 cut to 32 bits would be 0, so the empty answer shows the index is not truncated. The
// file ends as "{}" with no ItemList, so these calls did not pad the list.
TEST(Cyo, IndexFarBeyondAnyListIsRefused) {
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  {
    CCyo cyo(kPlayerID_0, "Spelling");
    EXPECT_EQ(OZM::kCyoStatusNotCompleted, cyo.GetStatus(1ul << 33));
    EXPECT_FALSE(cyo.SetStatus((1ul << 32) + 1, OZM::kCyoStatusCompleted));
    EXPECT_EQ("", cyo.GetValue(1ul << 32).raw());  // not item 0
  }
  EXPECT_EQ("{}\n\n", Progress(0, "Words"));
}

// Only the fourth manifest has an array ItemList, so its size is 2, while the others give 0. Its
// item 1 has a number Val, which reads as "". In progress, a non-array ItemList is replaced while
// other keys such as Other stay. A non-object entry like 3 is kept, but the entry at the set index
// ("x") is replaced.
TEST(Cyo, MalformedDocumentsGiveTheEmptyAnswers) {
  struct Case {
    const char* manifest;
    const char* progress;  // nullptr: none
    unsigned long size;
    const char* id;
    const char* value0;
    const char* progressAfter;  // after SetStatus(1, completed)
  } cases[] = {
      {"not json", nullptr, 0, "", "", "{\"ItemList\": [null,{\"Status\": 1}]}\n\n"},
      {"[1, 2]", "[1, 2]", 0, "", "", "{\"ItemList\": [null,{\"Status\": 1}]}\n\n"},
      {"{\"ID\": 5, \"ItemList\": 7}", "{\"ItemList\":  7, \"Other\":  1}", 0, "", "",
       "{\"ItemList\": [null,{\"Status\": 1}],\"Other\": 1}\n\n"},
      {"{\"ItemList\":  [3, {\"Val\":  9}]}", "{\"ItemList\":  [3, \"x\"]}", 2, "", "",
       "{\"ItemList\": [3,{\"Status\": 1}]}\n\n"},
  };
  for (const Case& c : cases) {
    // This clears player 0's data so a case only has the progress it supplies.
    pxtest::RemoveAll("/PX/Bulk/Data/Local/0");
    Activity("Words", "Spelling", "DeviceAccess=1\n", c.manifest);
    if (c.progress != nullptr) WriteProgress(0, "Words", c.progress);
    Host::ClearCapturedAsserts();
    {
      CCyo cyo(kPlayerID_0, "Spelling");
      EXPECT_TRUE(cyo.IsLoaded()) << c.manifest;
      EXPECT_EQ(c.size, cyo.size()) << c.manifest;
      EXPECT_EQ(c.id, cyo.GetID().raw());
      EXPECT_EQ(c.value0, cyo.GetValue(1).raw());
      // No item has a string Audio, so the answer is the package folder alone.
      EXPECT_EQ(kCyos + "Words/", cyo.GetAudio(0).raw());
      EXPECT_EQ(0u, cyo.GetCompletionParameters());
      EXPECT_EQ(OZM::kCyoStatusNotCompleted, cyo.GetStatus(0));
      EXPECT_TRUE(cyo.SetStatus(1, OZM::kCyoStatusCompleted)) << c.manifest;
      EXPECT_EQ(OZM::kCyoStatusCompleted, cyo.GetStatus(1));
    }
    EXPECT_EQ(c.progressAfter, Progress(0, "Words")) << c.manifest;
    // Reading values of the wrong JSON type must not raise an assert.
    EXPECT_TRUE(Host::CapturedAsserts().empty()) << c.manifest;
  }
}

// ProfileAccess=1 leaves player 0 out. Nothing loads, every answer is empty or refused, and no
// PKG-Words folder is made for player 0.
TEST(Cyo, NothingFoundCreatesNothing) {
  Activity("Words", "Spelling", "ProfileAccess=1\n");
  {
    CCyo cyo(kPlayerID_0, "Spelling");
    EXPECT_FALSE(cyo.IsLoaded());
    EXPECT_EQ(OZM::kCyoStatusInvalid, cyo.GetStatus(0));
    EXPECT_FALSE(cyo.SetStatus(0, OZM::kCyoStatusCompleted));
    EXPECT_EQ(0u, cyo.size());
    EXPECT_EQ("", cyo.GetAudio(0).raw());
    EXPECT_EQ(nullptr, cyo.GetItem(0));
  }
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/0/PKG-Words"));
}

TEST(Cyo, LegacyDeviceHasNoActivities) {
  Activity("Words", "Spelling", "DeviceAccess=1\n");
  {
    CCyo loaded(kPlayerID_0, "Spelling");
    CSystemData::Instance()->SetKobiLegacyFlag(true);
    EXPECT_FALSE(loaded.IsLoaded());
    EXPECT_EQ(OZM::kCyoStatusInvalid, loaded.GetStatus(0));
    EXPECT_FALSE(loaded.SetStatus(0, OZM::kCyoStatusCompleted));
    EXPECT_EQ(0u, loaded.size());
    EXPECT_EQ("", loaded.GetValue(0).raw());
    EXPECT_EQ("", loaded.GetID().raw());
  }
  pxtest::RemoveAll("/PX/Bulk/Data/Local/0");
  CCyo legacy(kPlayerID_0, "Spelling");
  EXPECT_FALSE(legacy.IsLoaded());
  EXPECT_EQ("", legacy.GetPath().raw());
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/0/PKG-Words"));
}

// GetItem reads and writes the manifest itself, so the item's SetStatus lands in list.json, not
// progress.json. The saved keys come out in alphabetical order, and GetItem(2) past two items
// gives nullptr; the test owns the returned item.
TEST(Cyo, DeprecatedItemHandleWorksOnTheManifest) {
  Activity("Words", "Spelling", "DeviceAccess=1\n",
           "{\"ItemList\":  [{\"Val\":  \"cat\", \"Audio\":  \"cat.ogg\", \"Status\":  0}, {\"Val\":  \"dog\"}]}");
  CCyo cyo(kPlayerID_0, "Spelling");
  Host::ClearCapturedDebug();
  EXPECT_EQ(nullptr, cyo.GetItem(2));
  std::unique_ptr<OZM::CCyoItem> item(cyo.GetItem(0));
  ASSERT_NE(nullptr, item);
  EXPECT_EQ("cat", item->GetValue().raw());
  EXPECT_EQ(kCyos + "Words/cat.ogg", item->GetAudio().raw());
  item->SetStatus(OZM::kCyoStatusCompleted);
  EXPECT_EQ(OZM::kCyoStatusCompleted, item->GetStatus());
  EXPECT_EQ("{\"ItemList\": [{\"Audio\": \"cat.ogg\",\"Status\": 1,\"Val\": \"cat\"},{\"Val\": \"dog\"}]}\n\n",
            pxtest::ReadFile(kCyos + "Words/list.json"));
  const std::string debug = Host::CapturedDebugText();
  EXPECT_NE(std::string::npos, debug.find("WARNING:  Use of deprecated function:  CCyo::GetItem(...)\n"));
  EXPECT_NE(std::string::npos,
            debug.find("WARNING:  Use of a deprecated function: void OZM::CCyoItem::SetStatus(OZM::tCyoStatus)\n"));

  // After the flag is set, the item answers Invalid and "" and writes no warning.
  CSystemData::Instance()->SetKobiLegacyFlag(true);
  Host::ClearCapturedDebug();
  EXPECT_EQ(OZM::kCyoStatusInvalid, item->GetStatus());
  EXPECT_EQ("", item->GetValue().raw());
  EXPECT_EQ("", Host::CapturedDebugText());
}

// The match requires module 641 and level 5 as well as the exact text.
TEST(Cyo, DeprecatedConstructorWarns) {
  Host::ClearCapturedDebug();
  CCyo cyo(kPlayerID_0, OZM::kCyoCurricSpelling);
  bool warned = false;
  for (const auto& line : Host::CapturedDebug()) {
    warned |= line.module == 641 && line.level == 5 &&
              line.text == "WARNING:  Use of a deprecated function: OZM::CCyo::CCyo(tPlayerID, OZM::tCyoCurricType)\n";
  }
  EXPECT_TRUE(warned);
}
