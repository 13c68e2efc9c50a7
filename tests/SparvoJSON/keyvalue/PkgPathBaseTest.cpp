// Package types, the device-family tables and the path resolver.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <SparvoJSON/DirConfig.h>
#include <SparvoJSON/PkgPathBase.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
// One expected outcome for CheckPaths: build receives the buffer and returns the resolver's
// result, ok is the return value expected, and path is the text the buffer must hold afterwards,
// even when the call fails.
struct PathCase {
  std::function<bool(char*)> build;
  bool ok;
  std::string path;
};

// Fills each 256-byte buffer with 'Z' first, so a case passes only if the resolver itself wrote a
// terminator; an expected "" on failure means the failing call still left an empty string rather
// than the untouched fill.
void CheckPaths(const std::vector<PathCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    char buf[256];
    memset(buf, 'Z', sizeof(buf));
    // The case index goes into every message because the lambdas themselves cannot be printed.
    EXPECT_EQ(cases[i].ok, cases[i].build(buf)) << "case " << i;
    EXPECT_EQ(cases[i].path, buf) << "case " << i;
  }
}
}  // namespace

// A default-constructed resolver uses the configuration for device type "TumbletRanger", rooted at
// "/PX" with no MkRoot folder.
TEST(PkgPathBase, DefaultConfigurationPaths) {
  CPkgPathBase p;
  EXPECT_STREQ("TumbletRanger", p.getDeviceType());
  EXPECT_EQ(nullptr, p.MkRoot());
  // Expected mapping on this device: System lives in Base and applications in Bulk/ProgramFiles,
  // an unlisted type such as "languagepack" resolves to the bare "/PX/Bulk", Avatar has no folder
  // and volume 1 does not exist. Profile folders take the profile number, except 11, which becomes
  // "All", and 5, which gets no subfolder; the profile log accepts 0 and 11 but refuses 3. The
  // last case shows the call stopping before a part that will not fit: with 12 bytes only "/PX/"
  // remains and the result is false.
  CheckPaths({
      {[&](char* b) { return p.GetPackageDir(b, 256, kPackageTypeSystem, 0, nullptr); }, true, "/PX/Base"},
      {[&](char* b) { return p.GetPackageDir(b, 256, kPackageTypeApp, 0, "T/meta.inf"); }, true,
       "/PX/Bulk/ProgramFiles/T/meta.inf"},
      {[&](char* b) { return p.GetPackageDir(b, 256, "languagepack", 0, nullptr); }, true, "/PX/Bulk"},
      {[&](char* b) { return p.GetPackageDir(b, 256, kPackageTypeAvatar, 0, "x"); }, false, ""},
      {[&](char* b) { return p.GetPackageDir(b, 256, kPackageTypeSystem, 1, nullptr); }, false, ""},
      {[&](char* b) { return p.GetProfileDir(b, 256, 2, 0, "profile.dsc"); }, true,
       "/PX/Bulk/Data/Local/2/profile.dsc"},
      {[&](char* b) { return p.GetProfileDir(b, 256, 11, 0, "f"); }, true, "/PX/Bulk/Data/Local/All/f"},
      {[&](char* b) { return p.GetProfileDir(b, 256, 5, 0, "f"); }, true, "/PX/Bulk/Data/Local/f"},
      {[&](char* b) { return p.GetProfileDir(b, 256, 0, 0, nullptr); }, true, "/PX/Bulk/Data/Local/0"},
      {[&](char* b) { return p.GetProfileLogFile(b, 256, 0, 0); }, true, "/PX/Bulk/Data/Uploads/0/profile.log"},
      {[&](char* b) { return p.GetProfileLogFile(b, 256, 11, 0); }, true, "/PX/Bulk/Data/Uploads/All/profile.log"},
      {[&](char* b) { return p.GetProfileLogFile(b, 256, 3, 0); }, false, ""},
      {[&](char* b) { return p.GetRootDir(b, 256, 0, nullptr); }, true, "/PX"},
      {[&](char* b) { return p.GetRootDir(b, 256, 0, "doom"); }, true, "/PX/doom"},
      {[&](char* b) { return p.GetVolumeTagName(b, 256, 0); }, true, "/PX/Primary"},
      {[&](char* b) { return p.GetFlightRecorderDir(b, 256); }, true, "/PX/Base/FR"},
      {[&](char* b) { return p.GetUploadDir(b, 256, kVirtualPackageTypeUpload, 0, 1, "x"); }, true,
       "/PX/Bulk/Data/Uploads/1/x"},
      {[&](char* b) { return p.GetUploadDir(b, 256, kVirtualPackageTypeDownload, 0, 7, nullptr); }, true,
       "/PX/Bulk/Downloads"},
      // A type without a folder has no upload folder (rather than the bare volume).
      {[&](char* b) { return p.GetUploadDir(b, 256, kPackageTypeQuiz, 0, 1, "x"); }, false, ""},
      {[&](char* b) { return p.GetUploadDir(b, 256, kUploadDataTypeTumbletCCL, 0, 1, "x"); }, false, ""},
      // Too long: false with what fitted.
      {[&](char* b) { return p.GetPackageDir(b, 12, kPackageTypeApp, 0, nullptr); }, false, "/PX/"},
  });
}

// Three older configurations; mendrel is default-constructed and then given its configuration by
// init, and the MkRoot check below shows init replaces the default one. Kobi puts its MkRoot
// "/Kobi" in front of package and profile paths but not of its volume tag or flight recorder
// folder. Tumblet names its volumes "a:" and "b:" and keeps applications only on volume 1; its CCL
// upload names join profile and file as "2_img", CartOZM with profile 11 gets no prefix, and
// volume 2 is refused.
TEST(PkgPathBase, OlderFamiliesAndUploadDataTypes) {
  CPkgPathBase kobi(&gSparvoCfg);
  CPkgPathBase tumblet(&gTumbletCfg);
  CPkgPathBase mendrel;
  mendrel.init(&gMendrelCfg);
  EXPECT_STREQ("Kobi", kobi.MkRoot());
  EXPECT_STREQ("Mendrel", mendrel.MkRoot());
  CheckPaths({
      {[&](char* b) { return kobi.GetPackageDir(b, 256, kPackageTypeSystem, 0, nullptr); }, true, "/Kobi/Base"},
      {[&](char* b) { return kobi.GetPackageDir(b, 256, kPackageTypeAvatar, 0, "x"); }, true, "/Kobi/Data/Avatars/x"},
      {[&](char* b) { return kobi.GetProfileDir(b, 256, 1, 0, "p"); }, true, "/Kobi/Data/1/p"},
      {[&](char* b) { return kobi.GetVolumeTagName(b, 256, 0); }, true, "/Primary"},
      {[&](char* b) { return kobi.GetFlightRecorderDir(b, 256); }, true, "/Base/FR"},
      {[&](char* b) { return tumblet.GetPackageDir(b, 256, kPackageTypeApp, 1, "t"); }, true, "b:/Tumblet/Apps/t"},
      {[&](char* b) { return tumblet.GetPackageDir(b, 256, kPackageTypeApp, 0, "t"); }, false, ""},
      {[&](char* b) { return tumblet.GetVolumeTagName(b, 256, 1); }, true, "b:/Secondary"},
      {[&](char* b) { return tumblet.GetUploadDir(b, 256, kUploadDataTypeTumbletCCL, 1, 2, "img"); }, true,
       "b:/Tumblet/Rsrc/CCL/2_img"},
      {[&](char* b) { return tumblet.GetUploadDir(b, 256, kUploadDataTypeTumbletCartOZM, 0, 11, "c"); }, true,
       "a:/Tumblet/Rsrc/Cart/c"},
      {[&](char* b) { return tumblet.GetUploadDir(b, 256, kUploadDataTypeTumbletCartOZM, 2, 11, "c"); }, false, ""},
      {[&](char* b) { return mendrel.GetPackageDir(b, 256, "mendrelrom", 0, nullptr); }, true, "/Mendrel/Firmware"},
  });
  // GetVolumeName returns null for a volume that does not hold the given type, while
  // kPackageTypeInvalid is accepted on any existing volume; an index past the last volume gives
  // null either way.
  EXPECT_STREQ("b:", tumblet.GetVolumeName(1, kPackageTypeApp));
  EXPECT_EQ(nullptr, tumblet.GetVolumeName(0, kPackageTypeApp));
  EXPECT_STREQ("a:", tumblet.GetVolumeName(0, kPackageTypeInvalid));
  EXPECT_EQ(nullptr, tumblet.GetVolumeName(2, kPackageTypeInvalid));
  // Tumblet's upload data type table has two entries, so index 2 gives kUploadDataTypeInvalid;
  // Kobi's table is empty.
  EXPECT_EQ(2u, tumblet.GetNumUploadDataTypes());
  EXPECT_TRUE(tumblet.GetUploadDataType(1) == "CartOZM");
  EXPECT_TRUE(tumblet.GetUploadDataType(2) == kUploadDataTypeInvalid);
  EXPECT_EQ(0u, kobi.GetNumUploadDataTypes());

  // All six Mendrel types sit on volume 0, so counting over kAllVolumes and over volume 0 agree
  // and volume 1 counts none; index 6 is one past the end.
  EXPECT_EQ(6u, mendrel.GetNumPackageTypes(kAllVolumes));
  EXPECT_EQ(6u, mendrel.GetNumPackageTypes(0));
  EXPECT_EQ(0u, mendrel.GetNumPackageTypes(1));
  EXPECT_TRUE(mendrel.GetPackageType(5, kAllVolumes) == "MendrelROM");
  EXPECT_TRUE(mendrel.GetPackageType(6, kAllVolumes) == kPackageTypeInvalid);
  EXPECT_TRUE(mendrel.GetPackageType(2, 0) == "FlashCardSet");
  EXPECT_EQ(0u, tumblet.GetNumPackageTypes(0));
  // The folder for the same type name differs by configuration.
  EXPECT_STREQ("fuse", CPkgPathBase(&gFoliantRangerCfg).GetDirName("DiskImage"));
  EXPECT_STREQ("Bulk/Downloads", CPkgPathBase(&gTumbletPlusCfg).GetDirName("DiskImage"));
}

// Hand-built configuration with three volumes: "/A" and "/C" list no types, and "/B" lists only
// "*".
TEST(PkgPathBase, VolumesListingAllTypesAndMissingConfiguration) {
  tPackageType all[] = {"*"};
  tVolumeConfig volumes[] = {{"/A", 0, nullptr}, {"/B", 1, all}, {"/C", 0, nullptr}};
  const char* dirs[] = {"Apps"};
  tPackageType types[] = {"Application"};
  tDirConfig cfg = {"Dev", 0, "L", "U", 1, types, 1, dirs, 0, nullptr, 0, nullptr, 3, volumes};
  CPkgPathBase p(&cfg);
  // "*" admits even a type absent from the configuration's own type list, such as Music, while
  // "/A" with no list admits none.
  EXPECT_STREQ("/B", p.GetVolumeName(1, kPackageTypeMusic));
  EXPECT_EQ(nullptr, p.GetVolumeName(0, kPackageTypeMusic));
  char buf[64];
  // With no volume tag names configured, the tag is built from the volume name and its index, as
  // "/C/Volume-2".
  EXPECT_TRUE(p.GetVolumeTagName(buf, sizeof(buf), 2));
  EXPECT_STREQ("/C/Volume-2", buf);
  // No System folder: no flight recorder folder.
  EXPECT_FALSE(p.GetFlightRecorderDir(buf, sizeof(buf)));

  // A resolver with no configuration answers every query with null, zero or the invalid type;
  // GetRootDir fails but still leaves an empty string, and device integrity is reported intact.
  CPkgPathBase none(nullptr);
  EXPECT_EQ(nullptr, none.getDeviceType());
  EXPECT_EQ(nullptr, none.GetVolumeName(0, kPackageTypeInvalid));
  EXPECT_EQ(nullptr, none.GetDirName(kPackageTypeSystem));
  EXPECT_EQ(0u, none.GetNumPackageTypes(kAllVolumes));
  EXPECT_TRUE(none.GetPackageType(0, kAllVolumes) == kPackageTypeInvalid);
  EXPECT_FALSE(none.GetRootDir(buf, sizeof(buf), 0, nullptr));
  EXPECT_STREQ("", buf);
  EXPECT_TRUE(none.CheckDeviceIntegrity());

  // The default configuration has no volume 3, so GetUploadDir fails and leaves a debug message,
  // read back through the host's capture.
  Host::ClearCapturedDebug();
  EXPECT_FALSE(CPkgPathBase().GetUploadDir(buf, sizeof(buf), kVirtualPackageTypeUpload, 3, 0, nullptr));
  EXPECT_NE(std::string::npos, Host::CapturedDebugText().find("PkgPathBase::GetUploadDir failure vol"));
}

// MakeFilePath takes a variable list of components ended by a null char pointer, which the
// (char*)0 casts pass as a pointer through the variadic call. The cases show its rules: a
// separator goes between components unless the text so far ends in '/', empty components add
// nothing, a component's own leading '/' is kept, a lone "/" yields "", the list ends at the first
// null so later components are ignored, and a result that exactly fills the buffer with its
// terminator succeeds.
TEST(PkgPathBase, MakeFilePath) {
  char buf[64];
  struct Case {
    std::function<bool()> join;
    bool ok;
    std::string path;
  } cases[] = {
      {[&] { return CPkgPathBase::MakeFilePath(buf, 64, "/PX", "Bulk/Data/Local", "0", "profile.dsc", (char*)0); },
       true, "/PX/Bulk/Data/Local/0/profile.dsc"},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 64, "a/", "", "b", (char*)0); }, true, "a/b"},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 6, "abc", "defg", (char*)0); }, false, "abc/"},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 64, "a", "/b", (char*)0); }, true, "a//b"},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 64, "/", (char*)0); }, true, ""},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 64, "a", (char*)0, "b", (char*)0); }, true, "a"},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 4, "abc", (char*)0); }, true, "abc"},
      // A full buffer with a component still to come names a different path: refused.
      {[&] { return CPkgPathBase::MakeFilePath(buf, 4, "abc", "d", (char*)0); }, false, "abc"},
      {[&] { return CPkgPathBase::MakeFilePath(buf, 4, "abc", "", (char*)0); }, true, "abc"},
  };
  // buf is shared by all cases, so each expected path is checked right after its own call.
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(cases[i].ok, cases[i].join()) << i;
    EXPECT_EQ(cases[i].path, buf) << i;
  }
  // A null buffer fails instead of being written.
  EXPECT_FALSE(CPkgPathBase::MakeFilePath(nullptr, 10, "a", (char*)0));
}

// On the default device a package passes only when its folder exists as a directory under its
// type's folder; a "doom" entry inside it fails the package, a plain file in place of the folder
// fails too, and a "doom" entry at the device root fails the device check.
TEST(PkgPathBase, IntegrityMarkers) {
  CPkgPathBase p;
  char name[] = "Game";
  EXPECT_TRUE(p.CheckDeviceIntegrity());
  EXPECT_FALSE(p.CheckPackageIntegrity(kPackageTypeApp, name, 0));  // no such package
  pxtest::MakeDirs("/PX/Bulk/ProgramFiles/Game");
  EXPECT_TRUE(p.CheckPackageIntegrity(kPackageTypeApp, name, 0));
  // Avatar has no folder on this device, so the same existing name fails for that type.
  EXPECT_FALSE(p.CheckPackageIntegrity(kPackageTypeAvatar, name, 0));
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/Game/doom", "");
  EXPECT_FALSE(p.CheckPackageIntegrity(kPackageTypeApp, name, 0));
  pxtest::WriteFile("/PX/Bulk/ProgramFiles/File", "");
  char file[] = "File";
  EXPECT_FALSE(p.CheckPackageIntegrity(kPackageTypeApp, file, 0));
  pxtest::MakeDirs("/PX/doom");
  EXPECT_FALSE(p.CheckDeviceIntegrity());
}
