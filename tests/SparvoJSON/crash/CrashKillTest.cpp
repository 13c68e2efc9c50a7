// Writers killed with SIGKILL at random moments: a JSON document and settings.cfg always load
// as one whole version, and the usage log keeps every whole record and takes new ones.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "FileIO.h"
#include "LogDataSession.h"
#include "LogFile.h"
#include "crash/CrashTestSupport.h"
#include "json_file.h"

using crashtest::VersionText;

namespace {

using Clock = std::chrono::steady_clock;

// Each test stops after this many kills or this long, whichever comes first.
const int kMaxKills = 150;
const auto kBudget = std::chrono::seconds(5);

// Runs `write(v)` for v = first, first + 1, ... in a child process and kills the child with
// SIGKILL after `delay` microseconds.
void KillWriter(unsigned delay, uint32_t first, const std::function<void(uint32_t)>& write) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (uint32_t v = first;; ++v) write(v);
  }
  usleep(delay);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own";
}

// Kill rounds with random delays up to `maxDelay` microseconds; `round(delay)` kills one writer
// and checks what it left.
void KillRounds(unsigned maxDelay, const std::function<void(unsigned)>& round) {
  std::mt19937 random(53);
  std::uniform_int_distribution<unsigned> delay(0, maxDelay);
  const Clock::time_point end = Clock::now() + kBudget;
  for (int kill = 0; kill < kMaxKills && Clock::now() < end && !::testing::Test::HasFatalFailure(); ++kill) {
    round(delay(random));
  }
}

// JSON documents from 100 B to 1 MB.
const std::vector<size_t> kDocSizes = {100, 3000, 40000, 300000, 1000000};
const char kDoc[] = "/PX/Bulk/Data/crash.json";
const char kCreated[] = "/PX/Bulk/Data/created.json";

void SaveDocVersion(uint32_t v) {
  OZM::CJSonFile created(kCreated, 1);
  created.Load();
  OZM::CJSonFile doc(kDoc, 0);
  doc.mRoot["version"] = OZM::Value(v);
  doc.mRoot["pad"] = OZM::Value(VersionText(v, kDocSizes));
  doc.Save();
}

}  // namespace

TEST(CrashKill, JsonDocumentIsAlwaysOneWholeVersion) {
  SaveDocVersion(0);
  uint32_t last = 0;
  int round = 0;
  KillRounds(30000, [&](unsigned delay) {
    // Every other writer first creates a missing document, and is killed early, while it does.
    const bool create = round++ % 2 == 0;
    if (create) pxtest::RemoveAll(kCreated);
    KillWriter(create ? delay % 400 : delay, last + 1, SaveDocVersion);
    OZM::CJSonFile doc(kDoc, 0);
    ASSERT_EQ(0u, doc.Load());
    const uint32_t v = doc.mRoot["version"].asUInt();
    ASSERT_GE(v, last);
    ASSERT_TRUE(doc.mRoot["pad"].asString() == VersionText(v, kDocSizes)) << "version " << v << " is cut or mixed";
    last = v;
    // A creation cut short leaves no file or a whole one, and never stops a later load.
    const std::string created = pxtest::ReadFile(kCreated);
    ASSERT_TRUE(!pxtest::Exists(kCreated) || created == "{}\r\n") << created.size() << " bytes";
    ASSERT_EQ(0u, OZM::CJSonFile(kCreated, 1).Load());
  });
  EXPECT_GT(last, 0u) << "no version was ever saved";
  // What the dead writers left goes at the next commit.
  SaveDocVersion(last + 1);
  EXPECT_TRUE(crashtest::Shadows("/PX/Bulk/Data").empty());
}

namespace {
const char kSettings[] = "/PX/Bulk/settings.cfg";
const char* const kSettingKeys[] = {"CrashA", "CrashB", "CrashC", "CrashD"};
const std::vector<size_t> kSettingPads = {0, 40, 150};

void WriteSettingsVersion(uint32_t v) {
  CFileIO settings;
  settings.Open(kSettings);
  for (const char* key : kSettingKeys) settings.SetUInt(key, v);
  settings.SetStr("CrashPad", VersionText(v, kSettingPads).c_str());
  settings.Write();
}
}  // namespace

TEST(CrashKill, SettingsFileIsAlwaysOneWholeVersion) {
  WriteSettingsVersion(0);
  uint32_t last = 0;
  KillRounds(4000, [&](unsigned delay) {
    KillWriter(delay, last + 1, WriteSettingsVersion);
    CFileIO settings;
    ASSERT_TRUE(settings.Open(kSettings));
    const uint32_t v = settings.GetUInt("CrashA");
    ASSERT_GE(v, last);
    for (const char* key : kSettingKeys) ASSERT_EQ(v, settings.GetUInt(key)) << key;
    ASSERT_STREQ(VersionText(v, kSettingPads).c_str(), settings.GetStr("CrashPad"));
    ASSERT_TRUE(settings.HasKey("Cheats"));  // the device's own keys stay
    last = v;
  });
  EXPECT_GT(last, 0u) << "no version was ever written";
  WriteSettingsVersion(last + 1);
  EXPECT_TRUE(crashtest::Shadows("/PX/Bulk").empty());
}

namespace {
const char kLog[] = "/PX/Bulk/Data/Uploads/0/profile.log";
// Debug-info texts of up to 70 KB: the long ones are cut at a page boundary by a kill.
const std::vector<size_t> kRecordTexts = {10, 400, 9000, 30000, 70000};
const unsigned kDebugInfoType = 25;
const unsigned kLogInType = 3;

void AppendRecordVersion(uint32_t v) {
  CLogFile* log = CLogFile::Instance();
  if (!log->IsProfileSet()) log->SetCurrentProfile(kPlayerID_0);
  LogData::Sparvo::CDebugInfo record(static_cast<unsigned short>(v), VersionText(v, kRecordTexts).c_str());
  log->Append(record);
}

// The payload of the record of version v: its code, its text and a zero byte.
std::string RecordPayload(uint32_t v) {
  const std::string code = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  return code + VersionText(v, kRecordTexts) + '\0';
}
}  // namespace

TEST(CrashKill, UsageLogKeepsEveryWholeRecordAndTakesNewOnes) {
  CLogFile::Instance();
  CLogFile::Destroy();
  const std::string header = pxtest::ReadFile(kLog);
  ASSERT_EQ(104u, header.size());
  std::string kept = header;  // the log as the last check left it
  size_t checked = 0;         // its records
  uint32_t last = 0;
  int cut = 0;
  KillRounds(3000, [&](unsigned delay) {
    // Three logs together are capped near 1 MB: this one is started afresh now and then.
    if (kept.size() > 300000) {
      pxtest::WriteFile(kLog, header);
      kept = header;
      checked = 0;
    }
    KillWriter(delay, last + 1, AppendRecordVersion);
    if (pxtest::ReadFile(kLog).size() > kept.size()) {
      std::vector<crashtest::LogRecord> records;
      if (!crashtest::SplitLog(pxtest::ReadFile(kLog), &records)) ++cut;
    }
    // Selecting the log cuts off what the killed writer left half-written.
    CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
    LogData::Sparvo::CUserLogIn marker;
    CLogFile::Instance()->Append(marker);
    CLogFile::Destroy();

    const std::string log = pxtest::ReadFile(kLog);
    ASSERT_EQ(kept, log.substr(0, kept.size())) << "bytes of whole records changed";
    std::vector<crashtest::LogRecord> records;
    ASSERT_TRUE(crashtest::SplitLog(log, &records)) << "a record does not read";
    ASSERT_GT(records.size(), checked);
    EXPECT_EQ(kLogInType, records.back().type) << "the new record is not the last one";
    // The killed writer's whole records: the versions after the last one, in order.
    for (size_t i = checked; i + 1 < records.size(); ++i) {
      ASSERT_EQ(kDebugInfoType, records[i].type) << "record " << i;
      ASSERT_TRUE(records[i].payload == RecordPayload(last + 1)) << "record " << i << " is not version " << last + 1;
      ++last;
    }
    checked = records.size();
    kept = log;
  });
  EXPECT_GT(last, 0u) << "no record was ever appended";
  RecordProperty("KillsThatCutARecord", cut);
}
