// Package metadata file: typed accessors, validity and profile access.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <SparvoJSON/MetaInfFile.h>
#include <SparvoJSON/PkgPathBase.h>
#include <SparvoJSON/TesselInterface.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
// The objects are built on this folder while Load writes this path inside it, so the two must name
// the same folder.
const char* kMetaInfFolder = "/PX/Bulk/ProgramFiles/Game";
const char* kMetaInfPath = "/PX/Bulk/ProgramFiles/Game/meta.inf";

// Every key TypicalFileGetters checks, as quoted strings, 0x hex numbers and comma lists of quoted
// items. OpenForAppAndCopies compares the file with it byte for byte to show that nothing was
// written.
const char* kTypical =
    "MetaVersion=\"1.0\"\n"
    "Device=\"TumbletRanger\"\n"
    "PackageID=\"SLAT-0x001E0011-000000\"\n"
    "ProductID=0x001E0011\n"
    "Version=\"1.2.3\"\n"
    "Name=\"Space Game\"\n"
    "ShortName=\"Space\"\n"
    "BinFile=\"Game.so\"\n"
    "PartNumber=\"123-45678\"\n"
    "Type=\"Application\"\n"
    "Publisher=\"Studio\"\n"
    "Developer=\"Team\"\n"
    "Icon=\"icon.png\"\n"
    "Hidden=0x00000000\n"
    "Depends=\"Base\",\"Fonts\"\n"
    "ProfileAccess=0,2\n"
    "PersistentData=\"save\",\"cfg\"\n"
    "Size=0x00001000\n"
    "DeviceAccess=0x00000001\n"
    "PathToUploadContent=\"up\"\n"
    "PathToUploadContentList=\"list\"\n"
    "OptionalUpload=0x00000003\n"
    "Curriculum=\"Maths\"\n";

// Overwrites the whole file with content before the object is built, so each call starts from
// exactly that text.
CMetaInfFile Load(const std::string& content) {
  pxtest::WriteFile(kMetaInfPath, content);
  return CMetaInfFile(kMetaInfFolder);
}

// Frees a string list and returns its length.
unsigned int Count(char** items, unsigned int n) {
  // The strings are freed before the array that holds them, because freeing the array first would
  // leave items[i] unreadable.
  for (unsigned int i = 0; i < n; ++i) CTesselInterface::Free(items[i]);
  CTesselInterface::Free(items);
  return n;
}
}  // namespace

// One row per getter: a failure names the getter and shows both values.
TEST(MetaInfFile, TypicalFileGetters) {
  CMetaInfFile m = Load(kTypical);
  // A null answer becomes "(null)", so EXPECT_EQ compares two strings and the failure shows the
  // missing value instead of building a std::string from null.
  auto text = [](const char* s) { return s != nullptr ? std::string(s) : std::string("(null)"); };
  auto number = [](unsigned long v) { return std::to_string(v); };
  // Joins the items with commas and frees them through Count, so each list row both checks and
  // releases what its getter allocated. For example, Depends="Base","Fonts" comes back as
  // "Base,Fonts", with the quotes gone.
  auto list = [](char** items, unsigned int n) {
    std::string all;
    for (unsigned int i = 0; i < n; ++i) all += (i ? "," : "") + std::string(items[i]);
    Count(items, n);
    return all;
  };
  // Both list rows share this pointer; each getter fills it anew before list frees it.
  char** items = nullptr;
  // The rows hold lambdas rather than values, so each getter is called only inside the loop, where
  // a mismatch is reported under the row's getter name.
  const struct {
    const char* getter;
    std::function<std::string()> got;
    std::string want;
  } rows[] = {
      {"GetMetaVersion", [&] { return text(m.GetMetaVersion()); }, "1.0"},
      {"GetDeviceType", [&] { return text(m.GetDeviceType()); }, "TumbletRanger"},
      {"GetPackageId", [&] { return text(m.GetPackageId()); }, "SLAT-0x001E0011-000000"},
      {"GetProductId", [&] { return number(m.GetProductId()); }, number(0x001E0011u)},
      {"GetPackageVersion", [&] { return text(m.GetPackageVersion()); }, "1.2.3"},
      {"GetPackageName", [&] { return text(m.GetPackageName()); }, "Space Game"},
      {"GetShortName", [&] { return text(m.GetShortName()); }, "Space"},
      {"GetBinFile", [&] { return text(m.GetBinFile()); }, "Game.so"},
      {"GetPartNumber", [&] { return text(m.GetPartNumber()); }, "123-45678"},
      {"GetPackageType", [&] { return std::string(m.GetPackageType() == kPackageTypeApp ? "app" : "other"); }, "app"},
      {"GetPublisher", [&] { return text(m.GetPublisher()); }, "Studio"},
      {"GetDeveloper", [&] { return text(m.GetDeveloper()); }, "Team"},
      {"GetIcon", [&] { return text(m.GetIcon()); }, "icon.png"},
      {"IsHidden", [&] { return number(m.IsHidden()); }, "0"},
      {"GetDependencies", [&] { return list(items, m.GetDependencies(items)); }, "Base,Fonts"},
      {"GetPersistentData", [&] { return list(items, m.GetPersistentData(items)); }, "save,cfg"},
      {"GetSize", [&] { return number(m.GetSize()); }, number(0x1000u)},
      {"GetDeviceAccess", [&] { return number(m.GetDeviceAccess()); }, "1"},
      {"GetPathToUploadContent", [&] { return text(m.GetPathToUploadContent()); }, "up"},
      {"GetPathToUploadContentList", [&] { return text(m.GetPathToUploadContentList()); }, "list"},
      {"GetOptionalUpload", [&] { return number(m.GetOptionalUpload()); }, "3"},
      {"GetStr(Curriculum)", [&] { return text(m.GetStr("Curriculum")); }, "Maths"},
      {"IsValid", [&] { return number(m.IsValid()); }, "1"},
  };
  for (const auto& row : rows) EXPECT_EQ(row.want, row.got()) << row.getter;
}

TEST(MetaInfFile, MissingFileDefaults) {
  // Before a file is read, the string getters give null and most numbers give 0xFFFFFFFF, but
  // OptionalUpload gives 0. IsHidden is true and ProfileHasAccess grants any slot.
  CMetaInfFile m(kMetaInfFolder);
  EXPECT_FALSE(m.IsValid());
  EXPECT_EQ(nullptr, m.GetPackageName());
  EXPECT_EQ(nullptr, m.GetPackageId());
  EXPECT_TRUE(m.IsHidden());
  EXPECT_TRUE(m.ProfileHasAccess(2));
  EXPECT_TRUE(m.GetPackageType() == kPackageTypeInvalid);
  EXPECT_EQ(0xFFFFFFFFu, m.GetProductId());
  EXPECT_EQ(0xFFFFFFFFu, m.GetSize());
  EXPECT_EQ(0u, m.GetOptionalUpload());
  char** items = nullptr;
  EXPECT_EQ(0u, m.GetDependencies(items));
  // The first write creates the file.
  EXPECT_TRUE(m.SetPackageName("New"));
  // Write creates the missing file holding only the keys set since, and a value set this way is
  // written without quotes.
  EXPECT_TRUE(m.Write());
  EXPECT_EQ("Name=New\n", pxtest::ReadFile(kMetaInfPath));
}

TEST(MetaInfFile, PackageIdValidityAndType) {
  // With both DeviceAltPkgID and PackageID present, GetPackageId answers the first, while
  // SetPackageId changes only PackageID, so the set value is read back through GetStr.
  CMetaInfFile both = Load("DeviceAltPkgID=ALT\nPackageID=MAIN\nType=application\nVersion=\n");
  EXPECT_STREQ("ALT", both.GetPackageId());
  EXPECT_TRUE(both.SetPackageId("OTHER"));
  EXPECT_STREQ("ALT", both.GetPackageId());
  EXPECT_STREQ("OTHER", both.GetStr("PackageID"));
  // The id names the package's data folders: only a plain folder name is taken, or none.
  for (const char* id : {"../../../../Base", "a/b", "..", "."}) EXPECT_FALSE(both.SetPackageId(id)) << id;
  EXPECT_FALSE(both.SetPackageId(nullptr));
  EXPECT_STREQ("OTHER", both.GetStr("PackageID"));
  // An empty id is taken, unlike the paths above and null.
  EXPECT_TRUE(both.SetPackageId(""));
  EXPECT_STREQ("", both.GetStr("PackageID"));
  EXPECT_TRUE(both.SetPackageId("OTHER"));
  // The file's lowercase "application" still compares equal to "Application".
  EXPECT_TRUE(both.GetPackageType() == "Application");
  EXPECT_TRUE(both.IsValid());  // an empty Version counts

  // Validity needs the PackageID, Type and Version keys all present. An empty PackageID or Version
  // counts, but an empty Type or "*" does not.
  struct Case {
    const char* content;
    bool valid;
  } cases[] = {
      {"PackageID=\nType=Quiz\nVersion=1\n", true},
      {"PackageID=P\nType=*\nVersion=1\n", false},
      {"PackageID=P\nType=\nVersion=1\n", false},
      {"PackageID=P\nVersion=1\n", false},
      {"Type=Quiz\nVersion=1\n", false},
      {"PackageID=P\nType=Quiz\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.valid, Load(c.content).IsValid()) << c.content;

  // The stored text "LanguagePackExtended" reads as the type named "LanguagePackExt". GetStr still
  // shows the text as written until SetPackageType replaces it.
  CMetaInfFile longType = Load("Type=LanguagePackExtended\n");
  EXPECT_STREQ("LanguagePackExt", longType.GetPackageType().ToString());

  // Clearing first leaves exactly the two refusals' messages, one per call, joined with no
  // separator.
  Host::ClearCapturedDebug();
  EXPECT_FALSE(longType.SetPackageType(kPackageTypeAll));
  EXPECT_FALSE(longType.SetPackageType(kPackageTypeInvalid));
  EXPECT_EQ(
      "meta.inf files cannot have package types of invalid or all!"
      "meta.inf files cannot have package types of invalid or all!",
      Host::CapturedDebugText());
  EXPECT_STREQ("LanguagePackExtended", longType.GetStr("Type"));
  EXPECT_TRUE(longType.SetPackageType(kPackageTypeMusic));
  EXPECT_STREQ("Music", longType.GetStr("Type"));
}

TEST(MetaInfFile, ProfileAccessHiddenAndOptionalUpload) {
  // A null access means the file has no ProfileAccess key; a missing key and an empty value both
  // grant the slot asked. The value may be a comma list, a hex number or quoted numbers.
  struct Case {
    const char* access;  // null: no key
    unsigned char slot;
    bool granted;
  } cases[] = {
      {"0,2", 2, true},   {"0,2", 1, false},  {"0x00000002", 2, true},  {"", 1, true},
      {nullptr, 3, true}, {"0x102", 2, true}, {"\"1\",\"3\"", 3, true}, {"1", 0, false},
  };
  for (const auto& c : cases) {
    std::string content = c.access != nullptr ? std::string("ProfileAccess=") + c.access + "\n" : "";
    EXPECT_EQ(c.granted, Load(content).ProfileHasAccess(c.slot)) << content << int(c.slot);
  }
  // An empty Hidden reads as not hidden, while text that is not a number reads as hidden.
  // OptionalUpload 0xFFFFFFFF reads as 0, the same as a missing key.
  EXPECT_TRUE(Load("Hidden=\n").IsHidden() == false);
  EXPECT_TRUE(Load("Hidden=0x00000001\n").IsHidden());
  EXPECT_TRUE(Load("Hidden=junk\n").IsHidden());
  EXPECT_EQ(0u, Load("OptionalUpload=0xFFFFFFFF\n").GetOptionalUpload());

  CMetaInfFile m = Load("Name=x\n");
  const unsigned int slots[] = {1, 3};
  // Two slots, 1 and 3, so slot 0 is refused afterwards.
  EXPECT_TRUE(m.SetProfileAccess(slots, 2));
  EXPECT_FALSE(m.ProfileHasAccess(0));
  EXPECT_TRUE(m.ProfileHasAccess(3));
  // The null, zero-length list is written as an empty ProfileAccess value, as the expected file
  // shows, and an empty value grants every slot.
  EXPECT_TRUE(m.SetProfileAccess(nullptr, 0));  // every slot again
  EXPECT_TRUE(m.ProfileHasAccess(0));
  EXPECT_TRUE(m.SetHidden(true));
  EXPECT_TRUE(m.SetOptionalUpload(7));
  const char* deps[] = {"A", "B"};
  EXPECT_TRUE(m.SetDependencies(deps, 2));
  // The keys set here follow Name in the order they were first set.
  EXPECT_TRUE(m.Write());
  EXPECT_EQ("Name=x\nProfileAccess=\nHidden=0x00000001\nOptionalUpload=0x00000007\nDepends=A,B\n",
            pxtest::ReadFile(kMetaInfPath));
}

TEST(MetaInfFile, OpenForAppAndCopies) {
  pxtest::WriteFile(kMetaInfPath, kTypical);
  CMetaInfFile m;
  // OpenForApp fails on a null name, on slot 3, on a path base whose volume holds no titles, and
  // on a name long enough to be cut. A plain folder name on slot 0 reads this same file.
  EXPECT_FALSE(m.OpenForApp(0, nullptr, nullptr));
  EXPECT_TRUE(m.OpenForApp(0, "Game", nullptr));
  EXPECT_STREQ("Space Game", m.GetPackageName());
  CPkgPathBase tumblet(&gTumbletCfg);
  EXPECT_FALSE(m.OpenForApp(0, "Game", &tumblet));  // volume a: holds no titles
  EXPECT_FALSE(m.OpenForApp(3, "Game", nullptr));
  EXPECT_FALSE(m.OpenForApp(0, std::string(60, 'g').c_str(), nullptr));  // name would be cut

  CMetaInfFile source(kMetaInfFolder);
  source.SetImmediateSynch(true);
  // The copy reads the same table as its source, but a set on it leaves the file unchanged, so the
  // file still equals kTypical.
  CMetaInfFile copy(source);
  EXPECT_STREQ("Space Game", copy.GetPackageName());
  EXPECT_TRUE(copy.SetPackageName("Not written"));  // immediate writing is off in the copy
  EXPECT_EQ(kTypical, pxtest::ReadFile(kMetaInfPath));

  // A folder that ends in '/' gets no second one.
  CMetaInfFile slash((std::string(kMetaInfFolder) + "/").c_str());
  EXPECT_STREQ("Space Game", slash.GetPackageName());
}

TEST(MetaInfFile, DumpDebug) {
  // DumpDebug prints a heading and then one line per key. A single quoted value keeps its quotes,
  // while a quoted list loses them: A="q" prints as is, but B="x","y" prints x,y.
  CMetaInfFile m = Load("A=\"q\"\nB=\"x\",\"y\"\nC=plain\n");
  Host::ClearCapturedDebug();
  m.DumpDebug();
  auto lines = Host::CapturedDebug();
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("*** MetaInfFile ***", lines[0].text);
  EXPECT_EQ("A=\"q\"", lines[1].text);
  EXPECT_EQ("B=x,y", lines[2].text);
  EXPECT_EQ("C=plain", lines[3].text);
}
