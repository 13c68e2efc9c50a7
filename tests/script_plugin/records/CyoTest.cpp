// PX.CCyo over an activity package in the downloads folder and the player's progress file;
// the instance made without a name.
#include <gtest/gtest.h>

#include "RecordsSupport.h"

using recordtest::Described;
using recordtest::Traced;

namespace {
// The package folder. GetAudio joins an item's relative audio path onto this folder, as the check
// for index 0 shows.
const std::string kActivity = "/PX/Bulk/Downloads/Words";
// Progress file in player 1's slot, under a folder named after the package's PackageID. The status
// tests read it directly to see what SetStatus wrote.
const std::string kProgress = "/PX/Bulk/Data/Local/1/PKG-Words/progress.json";

// Fixture for an activity package. Every test starts with player 1 current and a package whose
// meta.inf points at list.json as its manifest.
class Cyo : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Player 1 is made current so that the progress file the plug-in writes is the one at
    // kProgress.
    recordtest::SelectPlayer(1);
    // The tests depend on three of these lines. CurriculumType must match the "Spelling" passed to
    // the constructor. PackageID matches the progress folder in kProgress. ManifestFile names the
    // list written next.
    pxtest::WriteFile(kActivity + "/meta.inf",
                      "Type=\"CYODataset\"\nPackageID=\"PKG-Words\"\nVersion=\"1.0.0\"\nCurriculumType=Spelling\n"
                      "ManifestFile=list.json\nDeviceAccess=1\n");
    // The manifest has two items and CompletionParam 3. The size, GetValue, GetAudio and
    // GetCompletionParameters checks compare against these values.
    pxtest::WriteFile(kActivity + "/list.json",
                      "{\"ID\": \"words-1\", \"CompletionParam\": 3, \"ItemList\": ["
                      "{\"Val\": \"cat\", \"Audio\": \"a/cat.ogg\"}, {\"Val\": \"dog\", \"Audio\": \"a/dog.ogg\"}]}");
  }
  // Invokes a method on the instance and describes its result, then releases it. A refused call
  // comes back as "<refused: ...>" instead of a value.
  std::string Ask(void* object, const std::string& method, const std::vector<void*>& args = {}) {
    return Described(host, host.Invoke(object, method, args));
  }
};
}  // namespace

// Only the three exact names resolve. A change of case, or no argument at all, is a bad argument.
TEST_F(Cyo, ResolveNamesTheStatusNumbersExactly) {
  const struct {
    std::vector<void*> args;
    const char* result;
  } cases[] = {
      {{host.String("kCYO_NOT_COMPLETED")}, "0"},
      {{host.String("kCYO_COMPLETED")}, "1"},
      {{host.String("kCYO_Invalid")}, "2"},
      {{host.String("kCYO_INVALID")}, "<bad-argument>"},
      {{}, "<bad-argument>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, Described(host, host.Call("PX.CCyo", "__resolve", c.args)));
  // Five cases give five level-5 traces, so the refused calls are traced as well.
  EXPECT_EQ(5, Traced("PX_CCyo::__resolve\n", 5));
}

TEST_F(Cyo, AnActivityAnswersItsItemsAndKeepsStatusInTheProgressFile) {
  // "Spelling" matches the package's CurriculumType, so the instance finds the package and loads
  // its manifest.
  void* cyo = host.Construct("PX.CCyo", {host.String("Spelling")});
  ASSERT_NE(nullptr, host.NativeOf(cyo));
  EXPECT_EQ("true", Ask(cyo, "IsLoaded"));
  EXPECT_EQ("2", Ask(cyo, "size"));
  EXPECT_EQ("3", Ask(cyo, "GetCompletionParameters"));
  EXPECT_EQ("\"dog\"", Ask(cyo, "GetValue", {host.Int(1)}));
  // The manifest's "a/cat.ogg" comes back prefixed with the package folder.
  EXPECT_EQ("\"" + kActivity + "/a/cat.ogg\"", Ask(cyo, "GetAudio", {host.Int(0)}));
  EXPECT_EQ(1, Traced("PX_CCyo::GetValue(): dog\n", 5));

  // The arguments are index then status. The progress file already holds the status here, before
  // the object is destroyed.
  EXPECT_EQ("true", Ask(cyo, "SetStatus", {host.Int(1), host.Int(1)}));
  EXPECT_NE(std::string::npos, pxtest::ReadFile(kProgress).find("\"Status\": 1")) << pxtest::ReadFile(kProgress);
  EXPECT_EQ("1", Ask(cyo, "GetStatus", {host.Int(1)}));
  EXPECT_EQ(1, Traced("PX_CCyo::GetStatus(): 1\n", 5));

  // Too few arguments are refused without a call; an index past any manifest is refused.
  const std::string saved = pxtest::ReadFile(kProgress);
  // Index -1 reaches the call and fails with false. The one-argument SetStatus and the getters
  // without an index are refused before any call.
  EXPECT_EQ("false", Ask(cyo, "SetStatus", {host.Int(-1), host.Int(1)}));
  EXPECT_EQ("<bad-argument>", Ask(cyo, "SetStatus", {host.Int(0)}));
  EXPECT_EQ("<bad-argument>", Ask(cyo, "GetStatus"));
  EXPECT_EQ("<bad-argument>", Ask(cyo, "GetValue"));
  // None of the refused or failed calls changed the progress file.
  EXPECT_EQ(saved, pxtest::ReadFile(kProgress));
  host.Destroy(cyo);
  EXPECT_EQ(1, Traced("PX_CCyo::~PX_CCyo \n"));
}

// Each instance writes back only the statuses it set itself. The file ends with item 0 at 1 from
// the first instance and item 1 at 2 from the second; neither wipes the other.
TEST_F(Cyo, TwoInstancesOnOneActivityKeepEachOthersStatuses) {
  void* first = host.Construct("PX.CCyo", {host.String("Spelling")});
  void* second = host.Construct("PX.CCyo", {host.String("Spelling")});
  EXPECT_EQ("true", Ask(first, "SetStatus", {host.Int(0), host.Int(1)}));
  EXPECT_EQ("true", Ask(second, "SetStatus", {host.Int(1), host.Int(2)}));
  host.Destroy(first);
  host.Destroy(second);
  // The file holds one Status object per manifest item, in an ItemList array, followed by two
  // newlines.
  EXPECT_EQ("{\"ItemList\": [{\"Status\": 1},{\"Status\": 2}]}\n\n", pxtest::ReadFile(kProgress));
}

TEST_F(Cyo, WithoutANameThereIsNoActivity) {
  const HostCounts before = CountsOf(host);
  // With no name there is no native instance. The calls below still answer, but with fallbacks
  // instead of the manifest's values.
  void* cyo = host.Construct("PX.CCyo");
  EXPECT_EQ(nullptr, host.NativeOf(cyo));
  EXPECT_EQ("false", Ask(cyo, "IsLoaded"));
  EXPECT_EQ("0", Ask(cyo, "size"));
  // GetStatus answers 2, the number __resolve gives for kCYO_Invalid. SetStatus answers no value.
  // Each value getter is a bad argument and traces its error once.
  EXPECT_EQ("2", Ask(cyo, "GetStatus", {host.Int(0)}));
  EXPECT_EQ("<unset>", Ask(cyo, "SetStatus", {host.Int(0), host.Int(1)}));
  EXPECT_EQ("<bad-argument>", Ask(cyo, "GetValue", {host.Int(0)}));
  EXPECT_EQ("<bad-argument>", Ask(cyo, "GetAudio", {host.Int(0)}));
  EXPECT_EQ("<bad-argument>", Ask(cyo, "GetCompletionParameters"));
  for (const char* method : {"GetValue", "GetAudio", "GetCompletionParameters"}) {
    EXPECT_EQ(1, Traced(std::string("PX_CCyo::") + method + "(): ERROR! Could not retrieve the instance data\n"));
  }
  // The constructor trace never appears. Destruction takes the "Destructor in CYOPlugin" path
  // instead of ~PX_CCyo, and no progress file is created.
  EXPECT_EQ(0, Traced("PX_CCyo::PX_CCyo \n"));
  host.Destroy(cyo);
  EXPECT_EQ(1, Traced("PX_CCyo::Destructor in CYOPlugin \n"));
  EXPECT_EQ(0, Traced("PX_CCyo::~PX_CCyo \n"));
  EXPECT_FALSE(pxtest::Exists(kProgress));
  EXPECT_EQ(before, CountsOf(host));
}

TEST_F(Cyo, AnUnknownCurriculumLoadsNothing) {
  // A curriculum name other than the package's loads nothing. GetValue then answers an empty
  // string, not a bad argument.
  void* cyo = host.Construct("PX.CCyo", {host.String("Astronomy")});
  EXPECT_EQ("false", Ask(cyo, "IsLoaded"));
  EXPECT_EQ("0", Ask(cyo, "size"));
  EXPECT_EQ("\"\"", Ask(cyo, "GetValue", {host.Int(0)}));
  host.Destroy(cyo);
}
