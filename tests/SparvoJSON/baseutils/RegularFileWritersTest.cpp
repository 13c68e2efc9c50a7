// The library's writers of files the system names itself, which a title, an accessory, a
// download or another program could plant something at, against what the file system can put
// at the name: a regular file or none is written as before; a FIFO, a link to /dev/zero or a
// folder fails as the writer fails for a file it cannot create, at once, and is left where it
// was. Files a caller names are another table's (CallerNamedFilesTest.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include "../../common/WriterKinds.h"
#include "DeviceRootEnvironment.h"
#include "usagelog/LogTail.h"

// A namespace of its own: the program is compiled in batches of sources.
namespace regularwriters {

namespace {
const std::string kName = "/PX/Bulk/Data/kinds/entry";
const std::string kSource = "/PX/Bulk/Data/kinds/source";

// 0 when the writer said it wrote, 1 when it said it failed.
int Said(bool wrote) { return wrote ? 0 : 1; }

}  // namespace

TEST(RegularFileWriters, OnlyARegularFileIsWrittenAndNothingElseBlocks) {
  const auto holds = [](const std::string& content) {
    return [content](bool) { return pxtest::RegularWith(kName, content); };
  };
  const pxtest::Writer writers[] = {
      {"BaseUtils::CreateFile", kName, [] { return Said(BaseUtils::Instance()->CreateFile(kName)); }, 0, 1, holds("")},
      {"BaseUtils::WriteChecksum", kName, [] { return Said(BaseUtils::Instance()->WriteChecksum(kName, 0x04030201)); },
       0, 1, holds(std::string("\x01\x02\x03\x04", 4))},
      {"BaseUtils::CopyPNGFile", kName,
       [] {
         pxtest::WriteFile(kSource, "bytes");
         return Said(BaseUtils::Instance()->CopyPNGFile(kSource, kName));
       },
       0, 1, holds("bytes")},
      {"FileCreate", kName,
       [] {
         FileCreate(kName.c_str());
         return 0;  // reports nothing
       },
       0, 0, holds("")},
      // Not a log of ours: refused as foreign, left as it is, and no file is made. A regular
      // file shorter than a header is one still to get its header.
      {"the usage log's tail check", kName,
       [] {
         const bool there = pxtest::Exists(kName);
         const SparvoInternal::LogTail tail = SparvoInternal::RepairLogTail(kName.c_str(), 1 << 20).tail;
         return there && tail == SparvoInternal::LogTail::kForeign ? 1 : 0;
       },
       0, 1,
       [](bool before) { return before ? pxtest::RegularWith(kName, pxtest::kOldContent) : !pxtest::Exists(kName); }},
  };
  for (const pxtest::Writer& w : writers) pxtest::ExpectOnlyARegularFileIsWritten(w);
}

}  // namespace regularwriters
