// OZM::CJSonFile: loading real files under the device root, creation, exact saved bytes, and
// saves that fail without touching the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include <SparvoJSON/JsonFile.h>
#include "../../common/BoundedChild.h"
#include "../../common/FileKinds.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/TesselTypes.h"
#include "json/JsonTestSupport.h"

using namespace Plovix::Tessel;
using jsontest::Compact;
using OZM::CJSonFile;

namespace {
const char* kPath = "/PX/Bulk/Data/doc.json";
const uint32_t kPermissions = 0x10001005u;

// The one debug line written since the last clear, as "module level text".
std::string OnlyDebugLine() {
  auto lines = Host::CapturedDebug();
  Host::ClearCapturedDebug();
  if (lines.size() != 1) return "lines: " + std::to_string(lines.size());
  return std::to_string(lines[0].module) + " " + std::to_string(lines[0].level) + " " + lines[0].text;
}
}  // namespace

TEST(JsonFile, LoadParsesTheFileAndSaveWritesCompactTextAndTwoLineFeeds) {
  pxtest::WriteFile(kPath, "{\"b\":1,\"a\":2}");
  CJSonFile doc(kPath, 0);
  EXPECT_EQ(OZM::nullValue, doc.mRoot.type());
  ASSERT_EQ(0u, doc.Load());
  EXPECT_EQ(2, doc.mRoot["a"].asInt());
  EXPECT_EQ(0u, doc.Save());
  EXPECT_EQ("{\"a\": 2,\"b\": 1}\n\n", pxtest::ReadFile(kPath));

  // Loading again replaces the root; the saved text reads back to the same document.
  doc.mRoot["c"] = OZM::Value(3.5);
  doc.mRoot["a"] = OZM::Value(1e20);
  EXPECT_EQ(0u, doc.Save());
  CJSonFile again(std::string("/PX/Bulk/Data/"), std::string("doc.json"), 0);
  ASSERT_EQ(0u, again.Load());
  EXPECT_EQ(Compact(doc.mRoot), Compact(again.mRoot));
  EXPECT_EQ(0, Host::OpenAtomicCount());
}

TEST(JsonFile, LoadCreatesAMissingOrEmptyFileWhenAsked) {
  // An empty file is what a creation cut short leaves: with the flag it counts as missing.
  pxtest::WriteFile("/PX/Bulk/Data/empty.json", "");
  for (const char* path : {"/PX/Bulk/Data/new.json", "/PX/Bulk/Data/empty.json"}) {
    CJSonFile doc(path, 1);
    Host::ClearCapturedDebug();
    ASSERT_EQ(0u, doc.Load()) << path;
    EXPECT_EQ(std::string("{}\r\n"), pxtest::ReadFile(path));
    EXPECT_TRUE(doc.mRoot.isObject());
    EXPECT_EQ(0u, doc.mRoot.size());
    EXPECT_TRUE(Host::CapturedDebug().empty());
    EXPECT_EQ(0, Host::OpenAtomicCount());
  }
}

TEST(JsonFile, LoadFailures) {
  Host::ClearCapturedDebug();
  // Empty path: silent, root untouched.
  CJSonFile inMemory;
  inMemory.mRoot["keep"] = OZM::Value(1);
  EXPECT_EQ(1u, inMemory.Load());
  EXPECT_TRUE(inMemory.mRoot.isMember("keep"));
  EXPECT_TRUE(Host::CapturedDebug().empty());

  // Missing file without the flag: logged at level 2, root stays null, nothing created.
  CJSonFile missing("/PX/Bulk/Data/none.json", 0);
  EXPECT_EQ(1u, missing.Load());
  EXPECT_EQ(OZM::nullValue, missing.mRoot.type());
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/none.json"));
  EXPECT_EQ("641 2 CJSonFile::Load() failed to open (filehandle was NULL) mRsrcPath = /PX/Bulk/Data/none.json\n",
            OnlyDebugLine());

  // Creation impossible (no such folder): the same message.
  CJSonFile noFolder("/PX/Bulk/Nowhere/x.json", 1);
  EXPECT_EQ(1u, noFolder.Load());
  EXPECT_EQ("641 2 CJSonFile::Load() failed to open (filehandle was NULL) mRsrcPath = /PX/Bulk/Nowhere/x.json\n",
            OnlyDebugLine());

  // Parse errors (an empty file too, without the flag): level 1, the root becomes an empty
  // object, the file stays.
  for (std::string content : {std::string(""), std::string("[1,"), std::string("  \n")}) {
    pxtest::WriteFile(kPath, content);
    CJSonFile doc(kPath, content.empty() ? 0 : 1);
    doc.mRoot = OZM::Value(5);
    EXPECT_EQ(1u, doc.Load()) << content;
    EXPECT_TRUE(doc.mRoot.isObject());
    EXPECT_EQ(0u, doc.mRoot.size());
    EXPECT_EQ(content, pxtest::ReadFile(kPath));
    EXPECT_EQ(std::string("641 1 CJSonFile::Load() failed to open (JSON parser reported an error) mRsrcPath = ") +
                  kPath + "\n",
              OnlyDebugLine());
  }

  // A folder is no file: it does not open.
  pxtest::MakeDirs("/PX/Bulk/Data/folder.json");
  CJSonFile folder("/PX/Bulk/Data/folder.json", 0);
  EXPECT_EQ(1u, folder.Load());
  EXPECT_EQ("641 2 CJSonFile::Load() failed to open (filehandle was NULL) mRsrcPath = /PX/Bulk/Data/folder.json\n",
            OnlyDebugLine());
}

TEST(JsonFile, LoadReadsTheFirstValueUpToANul) {
  pxtest::WriteFile(kPath, "{\"a\": 1} trailing words");
  CJSonFile doc(kPath, 0);
  EXPECT_EQ(0u, doc.Load());
  EXPECT_EQ("{\"a\": 1}\n", Compact(doc.mRoot));
  pxtest::WriteFile(kPath, std::string("[1,2]\0[3]", 9));
  EXPECT_EQ(0u, doc.Load());
  EXPECT_EQ("[1,2]\n", Compact(doc.mRoot));
  pxtest::WriteFile(kPath, std::string("[1,\0 2]", 7));
  EXPECT_EQ(1u, doc.Load());
}

TEST(JsonFile, SaveFailuresKeepTheOldFile) {
  CJSonFile inMemory;
  EXPECT_EQ(kPermissions, inMemory.Save());

  CJSonFile noFolder("/PX/Bulk/Nowhere/x.json", 0);
  noFolder.mRoot["a"] = OZM::Value(1);
  EXPECT_EQ(kPermissions, noFolder.Save());
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Nowhere/x.json"));

  pxtest::WriteFile(kPath, "{\"old\": true}\n\n");
  CJSonFile doc(kPath, 0);
  doc.mRoot["new"] = OZM::Value(std::string(5000, 'x'));
  for (Host::AtomicFault fault : {Host::AtomicFault::Flush, Host::AtomicFault::Sync, Host::AtomicFault::Rename}) {
    Host::InjectAtomicFault(fault);
    EXPECT_EQ(kPermissions, doc.Save());
    EXPECT_EQ("{\"old\": true}\n\n", pxtest::ReadFile(kPath));
  }
  EXPECT_EQ(0, Host::OpenAtomicCount());
  EXPECT_EQ(0u, doc.Save());
  EXPECT_TRUE(Compact(doc.mRoot) + "\n" == pxtest::ReadFile(kPath));
}

// A document that is there but could not be opened (here: the process is out of descriptors)
// is no missing one: a Save after that Load leaves it as it is, with or without the flag, and a
// Load that reads it again lets the next Save write.
TEST(JsonFile, ADocumentThatCouldNotBeOpenedIsNotReplacedBySave) {
  for (unsigned char create : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(create));
    pxtest::WriteFile(kPath, "{\"a\":1}");
    const int answer = pxtest::InBoundedChild([create] {
      CJSonFile doc(kPath, create);
      struct rlimit was;
      if (getrlimit(RLIMIT_NOFILE, &was) != 0) return 9;
      const int lowest = ::dup(2);
      ::close(lowest);
      struct rlimit none = was;
      none.rlim_cur = static_cast<rlim_t>(lowest);
      if (setrlimit(RLIMIT_NOFILE, &none) != 0) return 9;
      const uint32_t loaded = doc.Load();
      setrlimit(RLIMIT_NOFILE, &was);
      doc.mRoot["b"] = OZM::Value(2);
      int failed = loaded == 1 ? 0 : 1;
      if (doc.Save() != kPermissions) failed |= 2;
      if (doc.Load() != 0) failed |= 4;
      doc.mRoot["b"] = OZM::Value(2);
      if (doc.Save() != 0) failed |= 8;
      return failed;
    });
    EXPECT_EQ(0, answer);
    CJSonFile after(kPath, 0);
    ASSERT_EQ(0u, after.Load());
    EXPECT_EQ("{\"a\": 1,\"b\": 2}\n", Compact(after.mRoot));
  }
}

// A refusal protects what stood at the name when the document loaded (a folder, a FIFO, a link
// to a device, a file past the bound): while it stands there a Save leaves it; once the name
// holds nothing the document saves as a missing one would, and so does every later Save.
TEST(JsonFile, ARefusedDocumentSavesOnceItsNameHoldsNothing) {
  const struct {
    const char* name;
    pxtest::FileKind kind;
    off_t size;  // a regular file made this large
  } stood[] = {{"folder", pxtest::FileKind::kFolder, 0},
               {"fifo", pxtest::FileKind::kFifo, 0},
               {"link to /dev/zero", pxtest::FileKind::kZeroLink, 0},
               {"file past the bound", pxtest::FileKind::kRegular, off_t(600) << 20}};
  for (const auto& s : stood) {
    for (unsigned char create : {0, 1}) {
      SCOPED_TRACE(std::string(s.name) + (create ? ", created if missing" : ""));
      ASSERT_TRUE(pxtest::PlaceKind(kPath, s.kind, "{}"));
      if (s.size > 0) { ASSERT_EQ(0, truncate(pxtest::Host(kPath).c_str(), s.size)); }
      CJSonFile doc(kPath, create);
      EXPECT_EQ(1u, doc.Load());
      doc.mRoot = OZM::Value(OZM::objectValue);
      doc.mRoot["a"] = OZM::Value(1);
      EXPECT_EQ(kPermissions, doc.Save());
      EXPECT_TRUE(pxtest::StillKind(kPath, s.kind));
      struct stat st;
      EXPECT_TRUE(s.size == 0 || (::stat(pxtest::Host(kPath).c_str(), &st) == 0 && st.st_size == s.size));

      pxtest::RemoveAll(kPath);
      EXPECT_EQ(0u, doc.Save());
      EXPECT_EQ("{\"a\": 1}\n\n", pxtest::ReadFile(kPath));
      doc.mRoot["b"] = OZM::Value(2);
      EXPECT_EQ(0u, doc.Save());
      EXPECT_EQ("{\"a\": 1,\"b\": 2}\n\n", pxtest::ReadFile(kPath));
    }
  }
}
