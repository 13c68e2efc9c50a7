// Files a caller names (a stream a title opens, a copy's target) open where the standard open
// would: a device or a FIFO with a reader is written as before, a FIFO without a reader fails at
// once instead of holding the caller, a folder fails. A copy's target must still be a regular
// file or nothing, as it must be when the copy looks at it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <SparvoJSON/TesselInterface.h>
#include "../../common/CallerNamedKinds.h"
#include "DeviceRootEnvironment.h"

namespace callernamed {

namespace {
const std::string kName = "/PX/Bulk/Data/kinds/entry";
const std::string kSource = "/PX/Bulk/Data/kinds/source";

int Said(bool wrote) { return wrote ? 0 : 1; }

// Writes "text" through a stream FOpen opened with `mode`.
int WriteWith(const char* mode) {
  FILE* f = CTesselInterface::FOpen(kName.c_str(), mode);
  if (f == nullptr) return 1;
  fputs("text", f);
  return Said(CTesselInterface::FClose(f) == 0);
}
}  // namespace

TEST(CallerNamedFiles, OpenWhereTheStandardOpenWritesAndNeverWaitForAReader) {
  const auto holds = [](const std::string& content) {
    return [content](bool) { return pxtest::RegularWith(kName, content); };
  };
  const pxtest::CallerNamedWriter writers[] = {
      {"CTesselInterface::FOpen w", kName, [] { return WriteWith("w"); }, "text", holds("text")},
      {"CTesselInterface::FOpen ab", kName, [] { return WriteWith("ab"); }, "text",
       [](bool before) { return pxtest::RegularWith(kName, before ? "old\ntext" : "text"); }},
      {"CTesselInterface::CpFile's target", kName,
       [] {
         pxtest::WriteFile(kSource, "bytes");
         return Said(CTesselInterface::CpFile(kSource.c_str(), kName.c_str(), true));
       },
       "bytes", holds("bytes"), true},
  };
  for (const pxtest::CallerNamedWriter& w : writers) pxtest::ExpectWrittenWhereTheStandardOpenWrites(w);
}

}  // namespace callernamed
