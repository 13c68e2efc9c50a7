// PX.CMetaInfo over real package folders on the device root: reading, the setters and their
// traces, writing back by Save or by the object's end, and the folder without metadata.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace {
// The package folder whose meta.inf SetUp rewrites before each test.
const std::string kPackage = "/PX/Bulk/ProgramFiles/Meta";

// Counts trace lines from module 0x200 with exactly this text, at any level. It is
// recordtest::Traced without the level filter.
int TraceCount(const std::string& text) {
  int n = 0;
  for (const auto& l : Plovix::Tessel::Host::CapturedDebug()) n += l.module == 0x200 && l.text == text;
  return n;
}

class MetaInfo : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // ProductID 0x00170001 reads back as 1507329, and Size 0x10 reads through GetTagInt as 16, so
    // hex values are parsed. Hidden=0 reads as not hidden.
    pxtest::WriteFile(kPackage + "/meta.inf",
                      "Type=Application\nPackageID=PKG-0x00170001-000000\nVersion=1.2.3\nName=Meta Game\n"
                      "ProductID=0x00170001\nHidden=0\nIcon=icon.png\nSize=0x10\nLabel=hello\n");
  }
  void* Open(const std::string& folder) { return host.Construct("PX.CMetaInfo", {host.String(folder)}); }
  // Unlike recordtest::Described, this has no branch for a refused (null) result.
  std::string Ask(void* object, const std::string& method, const std::vector<void*>& args = {}) {
    void* result = host.Invoke(object, method, args);
    const std::string text = host.Describe(result);
    host.Release(result);
    return text;
  }
};
}  // namespace

TEST_F(MetaInfo, GettersReadTheFolderMetadata) {
  void* meta = Open(kPackage);
  const struct {
    const char* method;
    std::vector<void*> args;
    const char* result;
  } cases[] = {
      {"IsValid", {}, "true"},
      {"IsHidden", {}, "false"},
      {"GetProductId", {}, "1507329"},
      {"GetPackageVersion", {}, "\"1.2.3\""},
      {"GetPackageName", {}, "\"Meta Game\""},
      {"GetPackageId", {}, "\"PKG-0x00170001-000000\""},
      {"GetPackageType", {}, "\"Application\""},
      {"GetIcon", {}, "\"icon.png\""},
      {"GetPublisher", {}, "\"\""},
      {"GetTagInt", {host.String("Size")}, "16"},
      {"GetTagInt", {host.String("Absent")}, "-1"},
      {"GetTagString", {host.String("Label")}, "\"hello\""},
      {"GetTagString", {}, "\"\""},
  };
  // There is no Publisher line, so GetPublisher is empty. An absent tag gives -1 from GetTagInt.
  // GetTagString with no argument gives an empty string rather than a bad argument.
  for (const auto& c : cases) EXPECT_EQ(c.result, Ask(meta, c.method, c.args)) << c.method;
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::GetIcon\n"));
  host.Destroy(meta);
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::~PX_CMetaInfo \n"));
}

TEST_F(MetaInfo, WithoutArgumentTheFolderIsNullAndNotValid) {
  // With no folder argument a native instance still exists, but it is not valid.
  void* meta = host.Construct("PX.CMetaInfo");
  ASSERT_NE(nullptr, host.NativeOf(meta));
  EXPECT_EQ("false", Ask(meta, "IsValid"));
  EXPECT_EQ("true", Ask(meta, "IsHidden"));  // an absent Hidden reads as hidden
  EXPECT_EQ("-1", Ask(meta, "GetProductId"));
  EXPECT_EQ("\"\"", Ask(meta, "GetPackageName"));
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::Constructor in MetaInfoPlugin \n"));
  host.Destroy(meta);
  // The missing folder is not turned into a path named "null" when the object ends.
  EXPECT_FALSE(pxtest::Exists("/null/meta.inf"));
}

TEST_F(MetaInfo, SettersTraceAndWriteOnSave) {
  void* meta = Open(kPackage);
  EXPECT_EQ("true", Ask(meta, "SetShortName", {host.String("Short")}));
  EXPECT_EQ("true", Ask(meta, "SetProductId", {host.Int(0x1E0010)}));
  // Twenty letters are accepted but only the first 15 are kept, as GetPackageType shows below. "*"
  // is refused, and an ID containing "../" is refused and never reaches the file.
  EXPECT_EQ("true", Ask(meta, "SetPackageType", {host.String("ABCDEFGHIJKLMNOPQRST")}));
  EXPECT_EQ("false", Ask(meta, "SetPackageType", {host.String("*")}));
  EXPECT_EQ("false", Ask(meta, "SetPackageId", {host.String("../../../../Base")}));
  EXPECT_EQ("true", Ask(meta, "SetHidden", {host.Bool(true)}));
  // Each setter traces its argument and result, including the refused SetPackageType. The bool
  // prints as "true".
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::SetShortName( Short ) : true\n"));
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::SetProductId( 1966096 ) : true\n"));
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::SetPackageType( * ) : false\n"));
  EXPECT_EQ(1, TraceCount("PX_CMetaInfo::SetHidden( true ) : true\n"));
  EXPECT_EQ("\"ABCDEFGHIJKLMNO\"", Ask(meta, "GetPackageType"));
  // Save writes the changes now, and the checks below read meta.inf directly.
  EXPECT_EQ("true", Ask(meta, "Save"));
  const std::string text = pxtest::ReadFile(kPackage + "/meta.inf");
  EXPECT_NE(std::string::npos, text.find("ShortName=Short")) << text;
  EXPECT_NE(std::string::npos, text.find("Type=ABCDEFGHIJKLMNO\n")) << text;
  EXPECT_EQ(std::string::npos, text.find("../")) << text;
  host.Destroy(meta);

  // A fresh instance reads back the saved Hidden and the new product ID: 0x1E0010 is 1966096.
  void* again = Open(kPackage);
  EXPECT_EQ("true", Ask(again, "IsHidden"));
  EXPECT_EQ("1966096", Ask(again, "GetProductId"));
  host.Destroy(again);
}

TEST_F(MetaInfo, DestroyingWithoutSaveStillWritesTheChange) {
  void* meta = Open(kPackage);
  // The change stays in memory until the object ends. meta.inf has no Name=X line until Destroy.
  EXPECT_EQ("true", Ask(meta, "SetPackageName", {host.String("X")}));
  EXPECT_EQ(std::string::npos, pxtest::ReadFile(kPackage + "/meta.inf").find("Name=X\n"));
  host.Destroy(meta);
  EXPECT_NE(std::string::npos, pxtest::ReadFile(kPackage + "/meta.inf").find("Name=X\n"));
}

TEST_F(MetaInfo, SetterWithoutArgumentIsABadArgumentAndChangesNothing) {
  const std::string before = pxtest::ReadFile(kPackage + "/meta.inf");
  void* meta = Open(kPackage);
  // Each setter called without its argument is refused before the call.
  for (const char* setter : {"SetHidden", "SetPackageName", "SetProductId", "SetPathToUploadContent"}) {
    EXPECT_EQ("<bad-argument>", Ask(meta, setter)) << setter;
  }
  // Hidden still reads false, and after Destroy the file is byte for byte what it was.
  EXPECT_EQ("false", Ask(meta, "IsHidden"));
  host.Destroy(meta);
  EXPECT_EQ(before, pxtest::ReadFile(kPackage + "/meta.inf"));
}

TEST_F(MetaInfo, AnInstanceLeavesNoHostValuesBehind) {
  // After a getter and a setter result are both released and the instance is destroyed, the host's
  // value counts equal those at the start.
  const HostCounts before = CountsOf(host);
  void* meta = Open(kPackage);
  host.Release(host.Invoke(meta, "GetTagString", {host.String("Label")}));
  host.Release(host.Invoke(meta, "SetIcon", {host.String("i.png")}));
  host.Destroy(meta);
  EXPECT_EQ(before, CountsOf(host));
}
