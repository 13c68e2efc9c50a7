// Saves on failing storage: each write, fsync, rename and close of a save failing in turn
// (EIO through the OS seam). The failure is reported, the old file stays, no shadow is
// left, and the next save works.
#include <gtest/gtest.h>

#include <functional>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/System.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "crash/CrashTestSupport.h"
#include "pxos/host/FaultControl.h"

using pxos::faults::Call;

namespace {

struct Snapshot {
  bool exists;
  std::string bytes;
  bool operator==(const Snapshot& other) const { return exists == other.exists && bytes == other.bytes; }
};
Snapshot Take(const std::string& path) { return {pxtest::Exists(path), pxtest::ReadFile(path)}; }

struct Saver {
  const char* name;
  std::string path;
  std::string folder;
  std::function<void()> prepare;  // puts the old file in place
  std::function<bool()> save;     // writes the new one; false when it reports a failure
  bool reports;                   // false: the caller learns nothing
  bool appends;                   // the usage log: the new version is the old one and a record
};

const std::string kStorageFaultLog = "/PX/Bulk/Data/Uploads/0/profile.log";

std::vector<Saver> Savers() {
  return {
      {"JSON document", "/PX/Bulk/Data/doc.json", "/PX/Bulk/Data",
       [] { pxtest::WriteFile("/PX/Bulk/Data/doc.json", "{\"v\": 1}\n\n"); },
       [] {
         OZM::CJSonFile doc("/PX/Bulk/Data/doc.json", 0);
         doc.mRoot["v"] = OZM::Value(2);
         doc.mRoot["pad"] = OZM::Value(std::string(20000, 'p'));
         return doc.Save() == 0;
       },
       true, false},
      {"created JSON document", "/PX/Bulk/Data/new.json", "/PX/Bulk/Data",
       [] { pxtest::RemoveAll("/PX/Bulk/Data/new.json"); },
       [] { return OZM::CJSonFile("/PX/Bulk/Data/new.json", 1).Load() == 0; }, true, false},
      {"settings.cfg", "/PX/Bulk/settings.cfg", "/PX/Bulk",
       [] { pxtest::WriteFile("/PX/Bulk/settings.cfg", "Locale=en-us\nContrast=0x00000010\n"); },
       [] {
         CFileIO settings;
         settings.Open("/PX/Bulk/settings.cfg");
         settings.SetUInt("Contrast", 20);
         settings.SetStr("Locale", std::string(200, 'l').c_str());
         return settings.Write();
       },
       true, false},
      {"debug level", "/var/loglevel", "/var", [] { pxtest::WriteFile("/var/loglevel", "4\n"); },
       [] {
         OZM::CSystem().SetFRDebugLevel(5);
         return true;
       },
       false, false},
      {"usage log", kStorageFaultLog, "/PX/Bulk/Data/Uploads/0",
       [] {
         CLogFile::Destroy();
         pxtest::RemoveAll(kStorageFaultLog);
         CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
         LogData::Sparvo::CUserLogIn first;
         CLogFile::Instance()->Append(first);
       },
       [] {
         LogData::Sparvo::CDebugInfo record(7, std::string(9000, 'r').c_str());
         CLogFile::Instance()->Append(record);
         return true;
       },
       false, true},
  };
}

}  // namespace

TEST(StorageFault, EachFailingCallOfASaveKeepsTheOldFile) {
  const struct {
    Call call;
    const char* name;
  } calls[] = {{Call::Write, "write"}, {Call::Fsync, "fsync"}, {Call::Rename, "rename"}, {Call::Close, "close"}};
  Plovix::Tessel::Host::FreezeClock(1000000);  // records of equal content have equal bytes
  for (const Saver& saver : Savers()) {
    saver.prepare();
    ASSERT_TRUE(saver.save()) << saver.name;
    const Snapshot fresh = Take(saver.path);
    for (const auto& call : calls) {
      SCOPED_TRACE(std::string(saver.name) + ", failing " + call.name);
      int failed = 0;
      for (unsigned n = 1;; ++n) {
        ASSERT_LT(n, 100u) << "the fault never stops firing";
        saver.prepare();
        const Snapshot old = Take(saver.path);
        Plovix::Tessel::Host::ClearCapturedDebug();
        pxos::faults::FailNth(call.call, n);
        const bool ok = saver.save();
        const bool fired = !pxos::faults::Armed(call.call);
        pxos::faults::DisarmAll();
        const Snapshot now = Take(saver.path);
        EXPECT_TRUE(crashtest::Shadows(saver.folder).empty()) << "call " << n;
        if (!fired) {  // past the save's last call of the kind
          EXPECT_TRUE(ok);
          EXPECT_TRUE(now == fresh);
          break;
        }
        if (!saver.reports) {
          // A failed write is cut back; a failed close of the log comes after the record is in.
          EXPECT_TRUE(now == old || (call.call != Call::Write && now == fresh)) << "call " << n;
        } else if (ok) {
          // Only the folder sync after the rename may fail a save that stands; it is reported.
          EXPECT_EQ(Call::Fsync, call.call) << "call " << n;
          EXPECT_TRUE(now == fresh) << "call " << n;
          EXPECT_NE(std::string::npos, Plovix::Tessel::Host::CapturedDebugText().find("not synced")) << "call " << n;
        } else {
          ++failed;
          EXPECT_TRUE(now == old) << "call " << n << ": the old file is lost";
        }
        // The next save works.
        EXPECT_TRUE(saver.save()) << "call " << n;
        const Snapshot next = Take(saver.path);
        if (!saver.appends) {
          EXPECT_TRUE(next == fresh) << "call " << n;
        } else {
          // The log: whole records, the old ones first and the new one last.
          std::vector<crashtest::LogRecord> records;
          EXPECT_TRUE(crashtest::SplitLog(next.bytes, &records)) << "call " << n;
          const std::string added = fresh.bytes.substr(old.bytes.size());
          EXPECT_TRUE(next.bytes.compare(0, old.bytes.size(), old.bytes) == 0) << "call " << n;
          EXPECT_TRUE(next.bytes.size() >= added.size() &&
                      next.bytes.compare(next.bytes.size() - added.size(), added.size(), added) == 0)
              << "call " << n;
        }
      }
      // Each kind of call is made by every atomic save, and its first failure fails the save.
      if (saver.reports) { EXPECT_GE(failed, 1); }
    }
  }
}
