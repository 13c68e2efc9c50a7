// Every reader of the library that takes files a title, an accessory or a download may deliver,
// against what the file system can put at the name: only a regular file is read (as before);
// a FIFO, a link to /dev/zero or a folder fails as the reader fails for a file it cannot open,
// at once, and is left where it was.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>
#include <SparvoJSON/TesselInterface.h>
#include "../../common/BoundedChild.h"
#include "../../common/FileKinds.h"
#include "DeviceRootEnvironment.h"

namespace {

const std::string kName = "/PX/Bulk/Data/kinds/entry";
const std::string kCopy = "/PX/Bulk/Data/kinds/copy";
const std::string kTitle = "/PX/Bulk/ProgramFiles/T/";

// A reader's answer: read as before, failed as for a file it cannot open, or anything else.
enum Answer { kRead = 0, kRefused = 1, kOther = 2 };

Answer Of(bool read, bool refused) { return read ? kRead : refused ? kRefused : kOther; }

uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

Answer Json(const std::string& path, unsigned char create) {
  OZM::CJSonFile doc(path, create);
  const uint32_t result = doc.Load();
  return Of(result == 0 && doc.mRoot["a"].asInt() == 1, result == 1 && doc.mRoot.type() == OZM::nullValue);
}

// A copy reads its source whole, or refuses it before making anything of the target.
Answer Copy(bool copied, const std::string& content) {
  return Of(copied && pxtest::ReadFile(kCopy) == content, !copied && !pxtest::Exists(kCopy));
}

struct Reader {
  const char* name;
  std::string path;     // where the kind is put
  std::string content;  // of the regular file
  std::function<Answer(const std::string& path, const std::string& content)> read;
};

}  // namespace

TEST(RegularFileReaders, OnlyARegularFileIsReadAndNothingElseBlocks) {
  const std::string json = "{\"a\": 1}";
  const Reader readers[] = {
      {"CJSonFile::Load", kName, json, [](const std::string& p, const std::string&) { return Json(p, 0); }},
      {"CJSonFile::Load creating", kName, json, [](const std::string& p, const std::string&) { return Json(p, 1); }},
      {"BaseUtils::CopyAtomicFile", kName, "bytes",
       [](const std::string& p, const std::string& c) {
         return Copy(BaseUtils::Instance()->CopyAtomicFile(p, kCopy), c);
       }},
      {"BaseUtils::CopyPNGFile", kName, "bytes",
       [](const std::string& p, const std::string& c) {
         return Copy(BaseUtils::Instance()->CopyPNGFile(p, kCopy), c);
       }},
      {"CTesselInterface::CpFile", kName, "bytes",
       [](const std::string& p, const std::string& c) {
         return Copy(CTesselInterface::CpFile(p.c_str(), kCopy.c_str(), true), c);
       }},
      {"BaseUtils::CalculateChecksum", kName, "checksummed",
       [](const std::string& p, const std::string& c) {
         const unsigned long crc = BaseUtils::Instance()->CalculateChecksum(p, BaseUtils::kSelectAll);
         return Of(crc == Crc(c), crc == 0);  // an empty folder adds nothing either
       }},
      {"BaseUtils::ReadChecksum", kName, std::string("\x01\x02\x03\x04", 4),
       [](const std::string& p, const std::string&) {
         const unsigned long value = BaseUtils::Instance()->ReadChecksum(p);
         return Of(value == 0x04030201u, value == 0);
       }},
      {"CSystemData::FindFont", kTitle + "Fonts/kind.ttf", "font",
       [](const std::string& p, const std::string&) {
         CSystemData::Instance()->SetCurrentTitlePath(kTitle);
         const std::string found = CSystemData::Instance()->FindFont("kind.ttf").raw();
         return Of(found == p, found == "/PX/Base/Fonts/PXCurry.ttf");  // passed over for the default
       }},
  };
  for (const Reader& reader : readers) {
    for (pxtest::FileKind kind : pxtest::kFileKinds) {
      SCOPED_TRACE(std::string(reader.name) + " on a " + pxtest::NameOf(kind));
      pxtest::RemoveAll(kCopy);
      ASSERT_TRUE(pxtest::PlaceKind(reader.path, kind, reader.content));
      const int answer = pxtest::InBoundedChild([&] { return reader.read(reader.path, reader.content); });
      EXPECT_EQ(kind == pxtest::FileKind::kRegular ? kRead : kRefused, answer);
      EXPECT_TRUE(pxtest::StillKind(reader.path, kind));
    }
  }
}

// A kernel file tells the size 0 and holds bytes all the same: every reader that reads to the
// end of a file takes them all (this thread's name, which the test sets).
TEST(RegularFileReaders, KernelFilesAreReadToTheirEnd) {
  char name[17] = {};
  ASSERT_EQ(0, prctl(PR_GET_NAME, name));
  ASSERT_EQ(0, prctl(PR_SET_NAME, "kernel-served"));
  const std::string content = "kernel-served\n";
  pxtest::RemoveAll(kName);
  pxtest::MakeDirs("/PX/Bulk/Data/kinds");
  ASSERT_EQ(0, symlink("/proc/thread-self/comm", pxtest::Host(kName).c_str()));
  const Reader readers[] = {
      {"BaseUtils::CopyAtomicFile", kName, content,
       [](const std::string& p, const std::string& c) {
         return Copy(BaseUtils::Instance()->CopyAtomicFile(p, kCopy), c);
       }},
      {"BaseUtils::CopyPNGFile", kName, content,
       [](const std::string& p, const std::string& c) {
         return Copy(BaseUtils::Instance()->CopyPNGFile(p, kCopy), c);
       }},
      {"CTesselInterface::CpFile", kName, content,
       [](const std::string& p, const std::string& c) {
         return Copy(CTesselInterface::CpFile(p.c_str(), kCopy.c_str(), true), c);
       }},
      {"BaseUtils::CalculateChecksum", kName, content,
       [](const std::string& p, const std::string& c) {
         return Of(BaseUtils::Instance()->CalculateChecksum(p, BaseUtils::kSelectAll) == Crc(c), false);
       }},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    pxtest::RemoveAll(kCopy);
    EXPECT_EQ(kRead, reader.read(reader.path, reader.content));
  }
  prctl(PR_SET_NAME, name);
  pxtest::RemoveAll(kName);
}
