// Writers killed with SIGKILL at random moments: a JSON document and settings.cfg always load
// as one whole version, and not older than the last save that returned; a created document is
// whole or missing; the usage log keeps every whole record and takes new ones.
#include <gtest/gtest.h>

#include <filesystem>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>
#include "crash/CrashTestSupport.h"
#include "crash/KillRounds.h"

using crashtest::KilledWriter;
using crashtest::VersionText;

namespace {
// JSON documents from 100 B to 1 MB.
const std::vector<size_t> kDocSizes = {100, 3000, 40000, 300000, 1000000};
const char kCrashKillDoc[] = "/PX/Bulk/Data/crash.json";
const char kCreated[] = "/PX/Bulk/Data/created.json";

bool SaveDocVersion(uint32_t v) {
  OZM::CJSonFile doc(kCrashKillDoc, 0);
  doc.mRoot["version"] = OZM::Value(v);
  doc.mRoot["pad"] = OZM::Value(VersionText(v, kDocSizes));
  return doc.Save() == 0;
}
}  // namespace

TEST(CrashKill, JsonDocumentIsAlwaysOneWholeVersion) {
  ASSERT_TRUE(SaveDocVersion(0));
  uint32_t last = 0;
  crashtest::KillWriters(1, SaveDocVersion, [&](const KilledWriter& killed, uint32_t& next) {
    OZM::CJSonFile doc(kCrashKillDoc, 0);
    ASSERT_EQ(0u, doc.Load());
    const uint32_t v = doc.mRoot["version"].asUInt();
    ASSERT_TRUE(doc.mRoot["pad"].asString() == VersionText(v, kDocSizes)) << "version " << v << " is cut or mixed";
    ASSERT_TRUE(killed.MayHold(v, last)) << "version " << v << " after " << last << ", " << killed;
    last = v;
    // The version it was killed in may never come whole: the next writer goes on after it.
    next = killed.LastBegun() + 1;
  });
  // What the dead writers left goes at the next commit.
  ASSERT_TRUE(SaveDocVersion(last + 1));
  EXPECT_TRUE(crashtest::Shadows("/PX/Bulk/Data").empty());
}

TEST(CrashKill, ACreatedDocumentIsWholeOrMissingAndDeadCreatorsLeaveNoPile) {
  // Each version: the document is missing again and a load creates it.
  const auto create = [](uint32_t) {
    pxtest::RemoveAll(kCreated);
    return OZM::CJSonFile(kCreated, 1).Load() == 0;
  };
  crashtest::KillWriters(0, create, [](const KilledWriter&, uint32_t&) {
    const std::string created = pxtest::ReadFile(kCreated);
    ASSERT_TRUE(!pxtest::Exists(kCreated) || created == "{}\r\n") << created.size() << " bytes";
    // A creation removes what dead creators left before it starts its own: nothing stays
    // but the shadow of the last one.
    const std::vector<std::string> shadows = crashtest::ShadowsOf(kCreated);
    ASSERT_LE(shadows.size(), 1u) << shadows.size() << " shadows of the created document";
  });
  ASSERT_EQ(0u, OZM::CJSonFile(kCreated, 1).Load());
  EXPECT_EQ("{}\r\n", pxtest::ReadFile(kCreated));
}

namespace {
const char kCrashKillSettings[] = "/PX/Bulk/settings.cfg";
const char* const kSettingKeys[] = {"CrashA", "CrashB", "CrashC", "CrashD"};
const std::vector<size_t> kSettingPads = {0, 40, 150};

bool WriteSettingsVersion(uint32_t v) {
  CFileIO settings;
  settings.Open(kCrashKillSettings);
  for (const char* key : kSettingKeys) settings.SetUInt(key, v);
  settings.SetStr("CrashPad", VersionText(v, kSettingPads).c_str());
  return settings.Write();
}
}  // namespace

TEST(CrashKill, SettingsFileIsAlwaysOneWholeVersion) {
  ASSERT_TRUE(WriteSettingsVersion(0));
  uint32_t last = 0;
  crashtest::KillWriters(1, WriteSettingsVersion, [&](const KilledWriter& killed, uint32_t& next) {
    CFileIO settings;
    ASSERT_TRUE(settings.Open(kCrashKillSettings));
    const uint32_t v = settings.GetUInt("CrashA");
    for (const char* key : kSettingKeys) ASSERT_EQ(v, settings.GetUInt(key)) << key;
    ASSERT_STREQ(VersionText(v, kSettingPads).c_str(), settings.GetStr("CrashPad"));
    ASSERT_TRUE(settings.HasKey("Cheats"));  // the device's own keys stay
    ASSERT_TRUE(killed.MayHold(v, last)) << "version " << v << " after " << last << ", " << killed;
    last = v;
    next = killed.LastBegun() + 1;
  });
  ASSERT_TRUE(WriteSettingsVersion(last + 1));
  EXPECT_TRUE(crashtest::Shadows("/PX/Bulk").empty());
}

namespace {
const char kLog[] = "/PX/Bulk/Data/Uploads/0/profile.log";
// Debug-info texts of up to 70 KB: the long ones are cut at a page boundary by a kill.
const std::vector<size_t> kRecordTexts = {10, 400, 9000, 30000, 70000};
const unsigned kDebugInfoType = 25;
const unsigned kLogInType = 3;

bool AppendRecordVersion(uint32_t v) {
  CLogFile* log = CLogFile::Instance();
  if (!log->IsProfileSet()) log->SetCurrentProfile(kPlayerID_0);
  LogData::Sparvo::CDebugInfo record(static_cast<unsigned short>(v), VersionText(v, kRecordTexts).c_str());
  log->Append(record);
  return true;  // an append reports nothing
}

// Three logs together are capped near 1 MB: a writer stops well before, and the test starts
// this log afresh now and then.
const size_t kLogRoom = 600000;
bool LogHasRoom() {
  std::error_code error;
  return std::filesystem::file_size(pxtest::Host(kLog), error) < kLogRoom;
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
  int cut = 0;
  const auto check = [&](const KilledWriter& killed, uint32_t& next) {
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
    // The killed writer's whole records: its versions in order, each append that returned
    // among them.
    const size_t whole = records.size() - 1 - checked;
    ASSERT_GE(whole, killed.finished) << "a record whose append returned is lost";
    ASSERT_LE(whole, killed.begun);
    for (size_t i = 0; i < whole; ++i) {
      const crashtest::LogRecord& record = records[checked + i];
      const uint32_t v = killed.first + static_cast<uint32_t>(i);
      ASSERT_EQ(kDebugInfoType, record.type) << "record " << checked + i;
      ASSERT_TRUE(record.payload == RecordPayload(v)) << "record " << checked + i << " is not version " << v;
    }
    next = killed.first + static_cast<uint32_t>(whole);
    if (log.size() > kLogRoom / 2) {
      pxtest::WriteFile(kLog, header);
      kept = header;
      checked = 0;
    } else {
      kept = log;
      checked = records.size();
    }
  };
  crashtest::KillWriters(1, AppendRecordVersion, check, LogHasRoom);
  RecordProperty("KillsThatCutARecord", cut);
}
