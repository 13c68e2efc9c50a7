// Package metadata records: defaults, deferred write, tags and access lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/TesselInterface.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;
using OZM::CMetaInfo;

namespace {
const char* kFolder = "/PX/Bulk/ProgramFiles/Game";
const char* kFile = "/PX/Bulk/ProgramFiles/Game/meta.inf";
// What the numeric getters return for a missing key: exactly 32 one bits.
const unsigned long kAbsent = 0xFFFFFFFFul;

std::string Str(Glib::ustring const& text) { return text.raw(); }
std::string Num(unsigned long n) { return std::to_string(n); }

// Each typed getter, the line that feeds it and what it answers with and without that line.
struct Getter {
  const char* line;
  std::function<std::string(CMetaInfo const&)> read;
  std::string present;
  std::string absent;
};

std::vector<Getter> Getters() {
  // Quotes around a value are stripped and bare values are kept. ProductID is read as hex, and
  // Hidden answers 1 when absent, so a missing key hides the package.
  return {
      {"Type=\"Application\"", [](CMetaInfo const& m) { return std::string(m.GetPackageType().ToString()); },
       "Application", ""},
      {"PackageID=\"SLAT-0x001E0011-000000\"", [](CMetaInfo const& m) { return Str(m.GetPackageId()); },
       "SLAT-0x001E0011-000000", ""},
      {"ProductID=0x001E0011", [](CMetaInfo const& m) { return Num(m.GetProductId()); }, Num(0x001E0011), Num(kAbsent)},
      {"Version=\"1.2.3\"", [](CMetaInfo const& m) { return Str(m.GetPackageVersion()); }, "1.2.3", ""},
      {"Device=TumbletRanger", [](CMetaInfo const& m) { return Str(m.GetDeviceType()); }, "TumbletRanger", ""},
      {"Name=\"Space Game\"", [](CMetaInfo const& m) { return Str(m.GetPackageName()); }, "Space Game", ""},
      {"ShortName=Space", [](CMetaInfo const& m) { return Str(m.GetShortName()); }, "Space", ""},
      {"Publisher=Studio", [](CMetaInfo const& m) { return Str(m.GetPublisher()); }, "Studio", ""},
      {"Developer=Team", [](CMetaInfo const& m) { return Str(m.GetDeveloper()); }, "Team", ""},
      {"PartNumber=123-45678", [](CMetaInfo const& m) { return Str(m.GetPartNumber()); }, "123-45678", ""},
      {"Icon=icon.png", [](CMetaInfo const& m) { return Str(m.GetIcon()); }, "icon.png", ""},
      {"Hidden=0x00000000", [](CMetaInfo const& m) { return Num(m.IsHidden()); }, "0", "1"},
      {"DeviceAccess=0x00000001", [](CMetaInfo const& m) { return Num(m.GetDeviceAccess()); }, "1", Num(kAbsent)},
      {"CurriculumType=Math", [](CMetaInfo const& m) { return Str(m.GetCurricType()); }, "Math", ""},
      {"MDLType=0x00000007", [](CMetaInfo const& m) { return Num(m.GetMDLType()); }, "7", Num(kAbsent)},
      {"AppSo=Game.so", [](CMetaInfo const& m) { return Str(m.GetAppSo()); }, "Game.so", ""},
      {"LargeIcon=big.png", [](CMetaInfo const& m) { return Str(m.GetLargeIcon()); }, "big.png", ""},
      {"PreviewImage=shot.png", [](CMetaInfo const& m) { return Str(m.GetPreviewImage()); }, "shot.png", ""},
      {"PathToUploadContent=up", [](CMetaInfo const& m) { return Str(m.GetPathToUploadContent()); }, "up", ""},
  };
}
}  // namespace

// All lines go into one file to make the full record; a folder with no meta.inf gives the defaults
// and is not valid.
TEST(MetaInfo, EveryGetterReadsItsKeyOrGivesItsDefault) {
  std::string all;
  for (const auto& g : Getters()) all += std::string(g.line) + "\n";
  pxtest::WriteFile(kFile, all);
  CMetaInfo full(kFolder);
  EXPECT_TRUE(full.IsValid());

  pxtest::MakeDirs("/PX/Bulk/ProgramFiles/Empty");
  CMetaInfo none("/PX/Bulk/ProgramFiles/Empty");
  EXPECT_FALSE(none.IsValid());
  for (const auto& g : Getters()) {
    EXPECT_EQ(g.present, g.read(full)) << g.line;
    EXPECT_EQ(g.absent, g.read(none)) << g.line;
  }

  // Absent lists leave the caller's pointer alone.
  char** deps = reinterpret_cast<char**>(0x1);
  // The sentinel 0x1 is never dereferenced; it only shows that the out-parameter is not written
  // when the list is absent.
  unsigned long* slots = reinterpret_cast<unsigned long*>(0x1);
  EXPECT_EQ(0ul, none.GetDependencies(deps));
  EXPECT_EQ(0ul, none.GetProfileAccess(slots));
  EXPECT_EQ(reinterpret_cast<char**>(0x1), deps);
  EXPECT_EQ(reinterpret_cast<unsigned long*>(0x1), slots);
  EXPECT_EQ(kAbsent, none.GetTagInt("SortNumber"));
  EXPECT_EQ("", Str(none.GetTagString("Locale")));
  // Reading never creates the file.
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/ProgramFiles/Empty/meta.inf"));
}

// A record is valid only with a Type other than "*" and a Version key, even an empty one.
// DeviceAltPkgID, when present, is the id reported.
TEST(MetaInfo, ValidityAndPackageId) {
  struct Case {
    const char* file;
    bool valid;
    const char* id;
  } cases[] = {
      {"Type=Application\nPackageID=P\nVersion=1\n", true, "P"},
      {"Type=*\nPackageID=P\nVersion=1\n", false, "P"},
      {"Type=Application\nPackageID=P\n", false, "P"},
      {"Type=Application\nPackageID=P\nVersion=\n", true, "P"},
      {"PackageID=P\nVersion=1\n", false, "P"},
      {"Type=Application\nDeviceAltPkgID=ALT\nPackageID=P\nVersion=1\n", true, "ALT"},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile(kFile, c.file);
    CMetaInfo m(kFolder);
    EXPECT_EQ(c.valid, m.IsValid()) << c.file;
    EXPECT_EQ(c.id, Str(m.GetPackageId())) << c.file;
  }

  // Setting the package id leaves a device-specific id in charge.
  CMetaInfo alt(kFolder);
  EXPECT_TRUE(alt.SetPackageId("NEW"));
  // Ids containing '/' or ".." are refused.
  for (const char* id : {"../../../../Base", "a/b", ".."}) EXPECT_FALSE(alt.SetPackageId(id)) << id;
  EXPECT_TRUE(alt.SetPackageId(""));  // no id: the player's own folder, as without the key
  EXPECT_TRUE(alt.SetPackageId("NEW"));
  EXPECT_EQ("ALT", Str(alt.GetPackageId()));
  EXPECT_TRUE(alt.Save());
  // The file keeps its key order, and PackageID changes in place while GetPackageId keeps
  // answering ALT.
  EXPECT_EQ("Type=Application\nDeviceAltPkgID=ALT\nPackageID=NEW\nVersion=1\n", pxtest::ReadFile(kFile));
}

// Setters change only memory: Save writes them, new keys are appended, and destruction writes what
// is still pending.
TEST(MetaInfo, ChangesReachTheFileOnlyOnSaveOrDestruction) {
  const std::string original = "Type=\"Application\"\nName=\"Old\"\nHidden=0x00000001\n";
  pxtest::WriteFile(kFile, original);
  {
    CMetaInfo m(kFolder);
    EXPECT_TRUE(m.SetPackageName("New"));
    EXPECT_TRUE(m.SetHidden(false));
    EXPECT_TRUE(m.SetProductId(0x2A));
    EXPECT_EQ(original, pxtest::ReadFile(kFile));
    EXPECT_EQ("New", Str(m.GetPackageName()));
    EXPECT_TRUE(m.Save());
    // Hidden and ProductID are written as 0x plus eight upper-case hex digits, so 0x2A becomes
    // 0x0000002A.
    EXPECT_EQ("Type=\"Application\"\nName=\"New\"\nHidden=0x00000000\nProductID=0x0000002A\n", pxtest::ReadFile(kFile));
    EXPECT_TRUE(m.SetIcon("i.png"));
    EXPECT_EQ(std::string::npos, pxtest::ReadFile(kFile).find("Icon"));
  }
  EXPECT_EQ("Type=\"Application\"\nName=\"New\"\nHidden=0x00000000\nProductID=0x0000002A\nIcon=i.png\n",
            pxtest::ReadFile(kFile));

  // Nothing changed: not even a malformed file is touched.
  const std::string malformed = "\xEF\xBB\xBFName = x\r\n\r\nno equals\nHidden=\"1\",\"2\"\nA=1\nA=2";
  // The malformed file has a byte-order mark, spaces around '=', CRLF endings, a line with no '='
  // and duplicate keys. It is still read ("x", one A), and because nothing is set it is left byte
  // for byte.
  pxtest::WriteFile(kFile, malformed);
  {
    CMetaInfo m(kFolder);
    EXPECT_EQ("x", Str(m.GetPackageName()));
    EXPECT_EQ(1u, m.GetTagStringList("A").size());
  }
  EXPECT_EQ(malformed, pxtest::ReadFile(kFile));

  // A package folder without meta.inf gets one (and its folder) on the first write.
  { CMetaInfo fresh("/PX/Bulk/Downloads/New"); }
  // Constructing on a missing folder creates nothing; the first setter plus destruction creates
  // both the folder and the file.
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Downloads/New"));
  {
    CMetaInfo fresh("/PX/Bulk/Downloads/New");
    EXPECT_TRUE(fresh.SetHidden(false));
  }
  EXPECT_EQ("Hidden=0x00000000\n", pxtest::ReadFile("/PX/Bulk/Downloads/New/meta.inf"));
}

TEST(MetaInfo, RefusedPackageTypesChangeNothing) {
  const std::string original = "Type=Application\n";
  pxtest::WriteFile(kFile, original);
  {
    CMetaInfo m(kFolder);
    for (const char* refused : {"*", ""}) {
      Host::ClearCapturedDebug();
      // "*" and "" are refused with exactly this debug text, and the type stays Application.
      EXPECT_FALSE(m.SetPackageType(tPackageType(refused)));
      EXPECT_EQ("meta.inf files cannot have package types of invalid or all!", Host::CapturedDebugText());
    }
    EXPECT_EQ("Application", std::string(m.GetPackageType().ToString()));
  }
  EXPECT_EQ(original, pxtest::ReadFile(kFile));
  {
    CMetaInfo m(kFolder);
    EXPECT_TRUE(m.SetPackageType(kPackageTypeLanguagePack));
  }
  // An accepted type is written unquoted.
  EXPECT_EQ("Type=LanguagePack\n", pxtest::ReadFile(kFile));
}

TEST(MetaInfo, FailedWritesAreRetriedAndReported) {
  pxtest::WriteFile(kFile, "Name=Old\n");
  {
    CMetaInfo m(kFolder);
    EXPECT_TRUE(m.SetPackageName("New"));
    // A rename fault makes Save fail and leaves the old file.
    Host::InjectAtomicFault(Host::AtomicFault::Rename);
    EXPECT_FALSE(m.Save());
    EXPECT_EQ("Name=Old\n", pxtest::ReadFile(kFile));
  }
  // The destructor wrote what Save could not.
  EXPECT_EQ("Name=New\n", pxtest::ReadFile(kFile));

  {
    CMetaInfo m(kFolder);
    EXPECT_TRUE(m.SetPackageName("Lost"));
    Host::ClearCapturedDebug();
    // With a sync fault during destruction, the change is lost and reported with this text at the
    // checked module and level.
    Host::InjectAtomicFault(Host::AtomicFault::Sync);
  }
  EXPECT_EQ("Name=New\n", pxtest::ReadFile(kFile));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("could not be written"));
  bool fromUs = false;
  for (const auto& line : Host::CapturedDebug()) fromUs |= line.module == 641 && line.level == 1;
  EXPECT_TRUE(fromUs);
}

TEST(MetaInfo, CopiesReadTheDiskAndAssignmentDropsChanges) {
  pxtest::WriteFile(kFile, "Name=Disk\n");
  CMetaInfo source(kFolder);
  EXPECT_TRUE(source.SetPackageName("Memory"));
  {
    // A copy reads the disk, not the source's pending change, and its destruction writes nothing.
    CMetaInfo copy(source);
    EXPECT_EQ("Disk", Str(copy.GetPackageName()));
  }
  EXPECT_EQ("Name=Disk\n", pxtest::ReadFile(kFile));

  pxtest::WriteFile("/PX/Bulk/Downloads/Other/meta.inf", "Name=Other\n");
  {
    CMetaInfo target("/PX/Bulk/Downloads/Other");
    EXPECT_TRUE(target.SetPackageName("Dropped"));
    // Assignment drops the target's pending "Dropped" and takes the source's disk state;
    // self-assignment changes nothing.
    target = source;
    EXPECT_EQ("Disk", Str(target.GetPackageName()));
    CMetaInfo& same = target;
    target = same;
    EXPECT_EQ("Disk", Str(target.GetPackageName()));
  }
  EXPECT_EQ("Name=Other\n", pxtest::ReadFile("/PX/Bulk/Downloads/Other/meta.inf"));
  // The source still has a pending name here, yet nothing has reached the file.
  EXPECT_EQ("Name=Disk\n", pxtest::ReadFile(kFile));
}

// Values are read as hex, so "10" gives 16 and "0x00000002,ff" gives 2 and 255. An empty value
// gives count 0 and a null array; a non-null array belongs to the caller, who frees it with
// CTesselInterface::Free.
TEST(MetaInfo, AccessListsAndDependencies) {
  struct Case {
    const char* value;
    std::vector<unsigned long> slots;
    bool nullArray;
  } cases[] = {
      {"0,2", {0, 2}, false},
      {"10", {16}, false},
      {"0x00000002,ff", {2, 255}, false},
      {"", {}, true},
  };
  for (const auto& c : cases) {
    pxtest::WriteFile(kFile, std::string("ProfileAccess=") + c.value + "\n");
    CMetaInfo m(kFolder);
    unsigned long* slots = reinterpret_cast<unsigned long*>(0x1);
    unsigned long count = m.GetProfileAccess(slots);
    ASSERT_EQ(c.slots.size(), count) << c.value;
    if (c.nullArray) {
      EXPECT_EQ(nullptr, slots);
    } else {
      for (unsigned long i = 0; i < count; ++i) EXPECT_EQ(c.slots[i], slots[i]) << c.value;
      CTesselInterface::Free(slots);
    }
    EXPECT_EQ(c.slots, m.GetTagIntList("ProfileAccess")) << c.value;
  }

  // Depends yields three quote-stripped strings; each string and the array are freed separately.
  pxtest::WriteFile(kFile, "Depends=\"Base\",\"Fonts\",\"1.0\"\nEmpty=\n");
  CMetaInfo m(kFolder);
  char** deps = nullptr;
  ASSERT_EQ(3ul, m.GetDependencies(deps));
  EXPECT_STREQ("Base", deps[0]);
  EXPECT_STREQ("1.0", deps[2]);
  for (int i = 0; i < 3; ++i) CTesselInterface::Free(deps[i]);
  CTesselInterface::Free(deps);

  // 12 is written as 0xC. A value wider than 32 bits is refused, and so is a null array with a
  // nonzero count.
  unsigned long kept[] = {0, 2, 12};
  EXPECT_TRUE(m.SetProfileAccess(kept, 3));
  unsigned long tooWide[] = {0x100000000ul};
  EXPECT_FALSE(m.SetProfileAccess(tooWide, 1));
  EXPECT_FALSE(m.SetProfileAccess(nullptr, 2));
  EXPECT_TRUE(m.Save());
  EXPECT_EQ("Depends=\"Base\",\"Fonts\",\"1.0\"\nEmpty=\nProfileAccess=0,2,0xC\n", pxtest::ReadFile(kFile));
  unsigned long* slots = nullptr;
  ASSERT_EQ(3ul, m.GetProfileAccess(slots));
  EXPECT_EQ(12ul, slots[2]);
  CTesselInterface::Free(slots);
  // A null array with count 0 is accepted and writes an empty value.
  EXPECT_TRUE(m.SetProfileAccess(nullptr, 0));
  EXPECT_TRUE(m.Save());
  EXPECT_EQ("Depends=\"Base\",\"Fonts\",\"1.0\"\nEmpty=\nProfileAccess=\n", pxtest::ReadFile(kFile));
}

// "Empty=" gives one empty string as a list, no ints as an int list, and 0 as an int. "12a" does
// not parse and gives the 32-bit all-ones value; "0x1f" gives 31.
TEST(MetaInfo, FreeTags) {
  pxtest::WriteFile(kFile, "Locale=\"fr-fr\"\nLocaleExclude=de,it,es\nEmpty=\nSortNumber=0x1f\nBad=12a\n");
  CMetaInfo m(kFolder);
  EXPECT_EQ("fr-fr", Str(m.GetTagString("Locale")));
  EXPECT_EQ((std::vector<Glib::ustring>{"de", "it", "es"}), m.GetTagStringList("LocaleExclude"));
  EXPECT_EQ((std::vector<Glib::ustring>{""}), m.GetTagStringList("Empty"));
  EXPECT_TRUE(m.GetTagStringList("Missing").empty());
  EXPECT_TRUE(m.GetTagIntList("Empty").empty());
  EXPECT_TRUE(m.GetTagIntList("Missing").empty());
  EXPECT_EQ(31ul, m.GetTagInt("SortNumber"));
  EXPECT_EQ(0xFFFFFFFFul, m.GetTagInt("Bad"));  // exactly 32 bits, not the host's all-ones long
  EXPECT_EQ(0ul, m.GetTagInt("Empty"));

  EXPECT_TRUE(m.SetTagString("Locale", "de-de"));
  EXPECT_TRUE(m.SetTagInt("SortNumber", 0xFFFFFFFFul));
  // Setters refuse values wider than 32 bits and empty string lists. Accepted new keys are
  // appended in the order they were set.
  EXPECT_FALSE(m.SetTagInt("Wide", 0x100000000ul));
  EXPECT_TRUE(m.SetTagStringList("CleanLaunch", {"a", "b"}));
  EXPECT_FALSE(m.SetTagStringList("Nothing", {}));
  EXPECT_TRUE(m.SetTagIntList("Slots", {1, 2}));
  EXPECT_FALSE(m.SetTagIntList("Slots", {0x1FFFFFFFFul}));
  EXPECT_TRUE(m.Save());
  EXPECT_EQ(
      "Locale=\"de-de\"\nLocaleExclude=de,it,es\nEmpty=\nSortNumber=0xFFFFFFFF\nBad=12a\n"
      "CleanLaunch=a,b\nSlots=1,2\n",
      pxtest::ReadFile(kFile));
}
