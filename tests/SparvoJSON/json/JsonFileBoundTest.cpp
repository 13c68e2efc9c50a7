// OZM::CJSonFile within its memory bound: a file past 512 MiB is refused before it is read, a
// document whose values would pass the reader's bound is refused as it is read, and a refused
// file is never replaced by Save; the largest real documents load and save as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include <SparvoJSON/JsonFile.h>
#include "../../common/PeakMemory.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "json/JsonTestSupport.h"

using namespace Plovix::Tessel;
using OZM::CJSonFile;

namespace {
const char* kLargeDocument = "/PX/Bulk/Data/large.json";
const uint32_t kBoundSaveErr = 0x10001005u;
const size_t kMiB = size_t(1) << 20;

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

// Size, modification time and inode: what a replacement of the file would change.
std::string Identity(const std::string& logical) {
  struct stat info;
  if (stat(pxtest::Host(logical).c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_ino);
}

// The JSON benchmark's shapes, to `bytes` of text: scene-like records, and a table of numbers
// (the shape whose values take the most memory for their text).
std::string Records(size_t bytes) {
  std::mt19937 random(19);
  std::string text = "[";
  while (text.size() < bytes) {
    if (text.size() > 1) text += ",";
    text += "{\"Name\": \"node_" + std::to_string(random() % 100000) + "\",\"X\": " + std::to_string(random() % 1000) +
            ",\"Alpha\": " + std::to_string(random() % 2000) + "." + std::to_string(random() % 1000) +
            ",\"Visible\": false,\"Tags\": [\"a\",null]}";
  }
  return text + "]";
}

std::string Numbers(size_t bytes) {
  std::mt19937 random(13);
  std::string text = "[";
  while (text.size() < bytes) {
    if (text.size() > 1) text += ",";
    text += "[" + std::to_string(random() % 100000) + "," + std::to_string(random() % 2000) + "." +
            std::to_string(random() % 1000) + "," + std::to_string(random()) + "]";
  }
  return text + "]";
}
}  // namespace

// A 3 GiB sparse file at a document's name took 3 GiB and half a minute to load: it is refused
// at once, the root keeps what it held, and Save leaves the file as it is, until a Load that is
// not refused (here one that finds the file missing and creates it).
TEST(JsonFile, FilePastTheBoundIsRefusedBeforeItIsRead) {
  pxtest::WriteFile(kLargeDocument, "{\"a\": 1}");
  ASSERT_EQ(0, truncate(pxtest::Host(kLargeDocument).c_str(), off_t(3) << 30));
  const std::string before = Identity(kLargeDocument);
  Host::ClearCapturedDebug();
  CJSonFile doc(kLargeDocument, 1);
  doc.mRoot["kept"] = OZM::Value(true);
  memtest::PeakGrowth peak;
  jsontest::OnOwnThread([&] { EXPECT_EQ(1u, doc.Load()); });
  const long kb = peak.Kb();
  if (kb >= 0 && !Sanitized()) EXPECT_LT(kb, 16 * 1024);
  EXPECT_EQ("{\"kept\": true}\n", jsontest::Compact(doc.mRoot));
  auto lines = Host::CapturedDebug();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(std::string("CJSonFile::Load() failed to open (larger than 536870912 bytes) mRsrcPath = ") +
                kLargeDocument + "\n",
            lines[0].text);
  EXPECT_EQ(kBoundSaveErr, doc.Save());
  EXPECT_EQ(before, Identity(kLargeDocument));

  pxtest::RemoveAll(kLargeDocument);
  EXPECT_EQ(0u, doc.Load());  // created
  doc.mRoot["kept"] = OZM::Value(true);
  EXPECT_EQ(0u, doc.Save());
  EXPECT_EQ("{\"kept\": true}\n\n", pxtest::ReadFile(kLargeDocument));
}

// An array of empty objects takes 23 times its text: 25 MB of it took 581 MB. It is refused
// when its values pass the reader's bound, having taken no more than the bound besides its
// text; the root becomes an empty object as after any failed parse, and Save leaves the file.
// Once the file holds a document that fits, the same object loads and saves it.
TEST(JsonFile, DocumentWhoseValuesPassTheBoundIsRefused) {
  std::string text = "[";
  for (size_t i = 0; i < 25000000 / 3; ++i) text += i ? ",{}" : "{}";
  text += "]";
  pxtest::WriteFile(kLargeDocument, text);
  const std::string before = Identity(kLargeDocument);
  Host::ClearCapturedDebug();
  CJSonFile doc(kLargeDocument, 0);
  memtest::PeakGrowth peak;
  jsontest::OnOwnThread([&] { EXPECT_EQ(1u, doc.Load()); });
  const long kb = peak.Kb();
  if (kb >= 0 && !Sanitized()) EXPECT_LE(size_t(kb) * 1024, OZM::Reader::kMaxMemory + text.size() + 4 * kMiB);
  EXPECT_EQ("{}\n", jsontest::Compact(doc.mRoot));
  auto lines = Host::CapturedDebug();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(std::string("CJSonFile::Load() failed to open (its values would take more than 268435456 bytes) "
                        "mRsrcPath = ") +
                kLargeDocument + "\n",
            lines[0].text);
  doc.mRoot["changed"] = OZM::Value(1);
  EXPECT_EQ(kBoundSaveErr, doc.Save());
  EXPECT_EQ(before, Identity(kLargeDocument));

  pxtest::WriteFile(kLargeDocument, "[{},{}]");
  EXPECT_EQ(0u, doc.Load());
  EXPECT_EQ(0u, doc.Save());
  EXPECT_EQ("[{},{}]\n\n", pxtest::ReadFile(kLargeDocument));
}

// The JSON benchmark's 16 MiB documents load whole, the shape that takes the most for its text
// too; an ordinary document of a megabyte, saved as Save writes it, loads and saves to the
// same bytes.
TEST(JsonFile, LargestRealDocumentsLoadAndSaveAsBefore) {
  for (const std::string& text : {Records(16 * kMiB), Numbers(16 * kMiB)}) {
    pxtest::WriteFile(kLargeDocument, text);
    jsontest::OnOwnThread([&] {
      CJSonFile doc(kLargeDocument, 0);
      EXPECT_EQ(0u, doc.Load()) << text.substr(0, 40);
      EXPECT_LT(16 * kMiB / 128, doc.mRoot.size());
    });
  }

  OZM::Value root;
  std::mt19937 random(3);
  for (int i = 0; i % 1000 != 0 || OZM::FastWriter().write(root).bytes() < kMiB; ++i) {
    OZM::Value& item = root["Items"][i];
    item["Name"] = OZM::Value("item \"" + std::to_string(random() % 100000) + "\"\n");
    item["Count"] = OZM::Value(static_cast<int>(random() % 1000) - 500);
    item["Scale"] = OZM::Value(static_cast<double>(random() % 10000) / 8);
    item["Shown"] = OZM::Value(i % 2 == 0);
    if (i % 50 == 0) root["Index"][std::to_string(i)] = OZM::Value(static_cast<unsigned>(random()));
  }
  const std::string saved = OZM::FastWriter().write(root).raw() + "\n";
  pxtest::WriteFile(kLargeDocument, saved);
  jsontest::OnOwnThread([&] {
    CJSonFile doc(kLargeDocument, 0);
    EXPECT_EQ(0u, doc.Load());
    pxtest::RemoveAll(kLargeDocument);
    EXPECT_EQ(0u, doc.Save());
  });
  EXPECT_TRUE(saved == pxtest::ReadFile(kLargeDocument));
}
