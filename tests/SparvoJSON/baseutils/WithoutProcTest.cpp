// The settings file, a JSON document and an activity's progress where /proc is not mounted (a
// chroot, a sandbox): each is read as it is and written back with everything it held, never
// replaced by what one write added.
#include <gtest/gtest.h>

#include <string>

#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/System.h>
#include "../../common/WithoutProc.h"
#include "DeviceRootEnvironment.h"
#include "packages/PackageTestSupport.h"

namespace withoutproc {

namespace {
// Both files sit in the device root and are read back by the parent once the child has written
// them.
const char* kDocument = "/PX/Bulk/Data/doc.json";
const char* kProgress = "/PX/Bulk/Data/Local/1/PKG-Words/progress.json";
}  // namespace

TEST(WithoutProc, ASettingWrittenAndAMemberSavedKeepEverythingTheFilesHeld) {
  {
    OZM::CSystem settings;
    ASSERT_TRUE(settings.SetLocale("fr_FR"));
    ASSERT_TRUE(settings.SetContrast(7));
    ASSERT_TRUE(settings.SetCurrentPlayerID(kPlayerID_1));
    ASSERT_TRUE(settings.SetRestartPlayerID(kPlayerID_2));
  }
  pxtest::WriteFile(kDocument, "{\"a\":1,\"b\":[2,3],\"c\":\"x\"}");

  // Each check that fails in the child sets a bit of its answer.
  const int answer = pxtest::WithoutProc([] {
    int failed = 0;
    OZM::CSystem settings;
    if (settings.GetContrast() != 7 || settings.GetLocale() != "fr_FR") failed |= 1;
    if (!settings.SetCheatsEnabled(true)) failed |= 2;
    OZM::CJSonFile document(kDocument, 0);
    if (document.Load() != 0) failed |= 4;
    document.mRoot["d"] = OZM::Value(4);
    if (document.Save() != 0) failed |= 8;
    return failed;
  });
  // kNoNamespace means the child could not be given a mount namespace without /proc.
  if (answer == pxtest::kNoNamespace) GTEST_SKIP() << "this machine makes no mount namespace without /proc";
  EXPECT_EQ(0, answer);

  // A fresh CSystem must see the four values set before the child and the cheat flag set inside
  // it.
  OZM::CSystem settings;
  EXPECT_EQ("fr_FR", settings.GetLocale().raw());
  EXPECT_EQ(7, settings.GetContrast());
  EXPECT_EQ(kPlayerID_1, settings.GetCurrentPlayerID());
  EXPECT_EQ(kPlayerID_2, settings.GetRestartPlayerID());
  EXPECT_TRUE(settings.AreCheatsEnabled());
  OZM::CJSonFile document(kDocument, 0);
  ASSERT_EQ(0u, document.Load());
  // Four members: a, b and c as written before, plus d from the child's save.
  EXPECT_EQ(4u, document.mRoot.size());
  EXPECT_EQ(1, document.mRoot["a"].asInt());
  EXPECT_EQ(2u, document.mRoot["b"].size());
  EXPECT_EQ("x", document.mRoot["c"].asString().raw());
  EXPECT_EQ(4, document.mRoot["d"].asInt());
}

TEST(WithoutProc, AnActivitysProgressKeepsWhatItHeldWhenAStatusIsSet) {
  pkgtest::Package(
      "/PX/Bulk/Downloads/Words",
      pkgtest::Meta("CYODataset", "PKG-Words", "CurriculumType=Spelling\nManifestFile=list.json\nDeviceAccess=1\n"));
  pxtest::WriteFile(
      "/PX/Bulk/Downloads/Words/list.json",
      "{\"ID\": \"words-1\", \"ItemList\": [{\"Val\": \"cat\"}, {\"Val\": \"dog\"}, {\"Val\": \"sun\"}]}");
  // The progress holds only item 0, along with a "Kept" member the activity knows nothing of.
  pxtest::WriteFile(kProgress, "{\"ItemList\": [{\"Status\": 1, \"Tries\": 2}], \"Kept\": 1}");

  const int answer = pxtest::WithoutProc([] {
    OZM::CCyo cyo(kPlayerID_1, "Spelling");
    int failed = 0;
    if (cyo.GetStatus(0) != OZM::kCyoStatusCompleted) failed |= 1;
    // Item 2 is beyond the stored list, so setting it must grow the list without dropping item 0
    // or Kept.
    if (!cyo.SetStatus(2, OZM::kCyoStatusCompleted)) failed |= 2;
    return failed;
  });
  if (answer == pxtest::kNoNamespace) GTEST_SKIP() << "this machine makes no mount namespace without /proc";
  EXPECT_EQ(0, answer);

  OZM::CJSonFile progress(kProgress, 0);
  ASSERT_EQ(0u, progress.Load());
  EXPECT_EQ(1, progress.mRoot["Kept"].asInt());
  EXPECT_EQ(1, progress.mRoot["ItemList"][0u]["Status"].asInt());
  EXPECT_EQ(2, progress.mRoot["ItemList"][0u]["Tries"].asInt());
  // The status set in the child is stored as 1, the same value that read back as completed for
  // item 0.
  EXPECT_EQ(1, progress.mRoot["ItemList"][2u]["Status"].asInt());
}

}  // namespace withoutproc
