// Every lock the data library's writers wait for is waited for a bounded time: while another
// process holds it and holds on (a hung writer, `flock FOLDER CMD`, a child that inherited the
// descriptor), each write still ends, with its data in the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/System.h>
#include "../../common/BoundedChild.h"
#include "../../common/HeldLock.h"
#include "DeviceRootEnvironment.h"
#include "packages/PackageTestSupport.h"
#include "usagelog/LogFileTestSupport.h"

namespace {
const char kProgress[] = "/PX/Bulk/Data/Local/1/PKG-Words/progress.json";

std::string LoginBytes() {
  LogData::Sparvo::CUserLogIn login;
  return std::string(reinterpret_cast<const char*>(login.GetPack()->GetData()), login.GetPack()->GetSize());
}

struct Case {
  const char* what;
  std::string locked;            // the device path whose lock the other process holds
  std::function<void()> before;  // makes the files, in this process
  std::function<bool()> write;   // in a child of its own
  std::function<std::string()> expected;
  std::string file;
};
}  // namespace

TEST(BoundedLock, EveryWriterEndsWhileAnotherProcessHoldsItsLock) {
  logtest::FreezeStamp();
  std::string log;
  const Case cases[] = {
      {"a settings write (the folder's lock)", "/PX/Bulk",
       [] { pxtest::WriteFile("/PX/Bulk/settings.cfg", "CurrProfile=0x00000001\n"); },
       [] { return OZM::CSystem().SetRTCAccuracy(kRTC_SetByUser); },
       [] { return std::string("CurrProfile=0x00000001\nRTCAccuracy=0x00000001\n"); }, "/PX/Bulk/settings.cfg"},
      // Selecting the log checks its tail under the same lock, then the record is appended.
      {"a usage-log append (the log's lock)", logtest::LogPath(0),
       [&] {
         CLogFile::Instance();
         CLogFile::Destroy();
         log = pxtest::ReadFile(logtest::LogPath(0));
       },
       [] {
         CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
         LogData::Sparvo::CUserLogIn login;
         CLogFile::Instance()->Append(login);
         return true;
       },
       [&] { return log + LoginBytes(); }, logtest::LogPath(0)},
      {"a create-your-own status (the progress folder's lock)", "/PX/Bulk/Data/Local/1/PKG-Words",
       [] {
         pkgtest::Package("/PX/Bulk/Downloads/Words",
                          pkgtest::Meta("CYODataset", "PKG-Words",
                                        "CurriculumType=Spelling\nManifestFile=list.json\nDeviceAccess=1\n"));
         pxtest::WriteFile("/PX/Bulk/Downloads/Words/list.json", "{\"ItemList\": [{\"Val\": \"cat\"}]}");
         pxtest::WriteFile(kProgress, "{\"ItemList\": [null, {\"Status\": 2}]}");
       },
       [] { return OZM::CCyo(kPlayerID_1, "Spelling").SetStatus(0, OZM::kCyoStatusCompleted); },
       [] { return std::string("{\"ItemList\": [{\"Status\": 1},{\"Status\": 2}]}\n\n"); }, kProgress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    pxtest::HeldLock holder(pxtest::Host(c.locked));
    ASSERT_TRUE(holder.Taken());
    const auto start = std::chrono::steady_clock::now();
    // pxtest::kHung when the writer waited for the holder.
    EXPECT_EQ(0, pxtest::InBoundedChild([&] { return c.write() ? 0 : 1; }));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(holder.StillHeld());  // the write ended while the other process held on
    EXPECT_TRUE(pxtest::ReadFile(c.file) == c.expected());
    std::printf("  %s: %lld ms with the lock held\n", c.what,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  }
}
