// The end of a usage log after a writer died in the middle of an append: a partial last
// record is cut off when the log is selected or first appended to; the header and the whole
// records keep their bytes, damage anywhere keeps every byte, and a log that is not ours is
// left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogFile.h>
#include "crash/CrashTestSupport.h"
#include "usagelog/LogFileTestSupport.h"

using namespace logtest;

namespace {

std::string RecordBytes(const CLogData& record) {
  return std::string(reinterpret_cast<const char*>(record.GetPack()->GetData()), record.GetPack()->GetSize());
}

// A header and two whole records, the second in the long form.
std::string WholeLog() {
  CLogFile::Instance();
  CLogFile::Destroy();
  LogData::Sparvo::CUserLogIn login;
  LogData::Sparvo::CDebugInfo longForm(3, std::string(300, 'x').c_str());
  return pxtest::ReadFile(LogPath(0)) + RecordBytes(login) + RecordBytes(longForm);
}

std::string NextRecord() {
  LogData::Sparvo::CDebugInfo record(9, std::string(5000, 'n').c_str());
  return RecordBytes(record);
}

std::string Captured() { return Plovix::Tessel::Host::CapturedDebugText(); }

// Selects slot 0 on a fresh log object; what the check printed.
std::string Select() {
  CLogFile::Destroy();
  Plovix::Tessel::Host::ClearCapturedDebug();
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  return Captured();
}

}  // namespace

TEST(LogTail, APartialLastRecordIsCutWhenTheLogIsSelected) {
  FreezeStamp();
  const std::string whole = WholeLog();
  const std::string next = NextRecord();
  const struct {
    const char* what;
    size_t kept;  // bytes of the next record that reached the file
  } cuts[] = {
      {"nothing after the last whole record", 0},   {"part of the time stamp", 3},   {"short of the long length", 8},
      {"the header and part of the payload", 4096}, {"all but its last byte", 5012},
  };
  ASSERT_EQ(5013u, next.size());
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    CLogFile::Destroy();
    pxtest::WriteFile(LogPath(0), whole + next.substr(0, cut.kept));
    Plovix::Tessel::Host::ClearCapturedDebug();
    CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
    EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == whole);
    EXPECT_EQ(cut.kept != 0,
              Plovix::Tessel::Host::CapturedDebugText().find("partly written record was cut") != std::string::npos);
    LogData::Sparvo::CUserLogIn login;
    CLogFile::Instance()->Append(login);
    EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == whole + RecordBytes(login));
  }
}

TEST(LogTail, ALogNotOursIsLeftAloneAndOneCutShortGetsItsHeaderFirst) {
  FreezeStamp();
  CLogFile* log = CLogFile::Instance();
  const std::string header = pxtest::ReadFile(LogPath(0));
  LogData::Sparvo::CUserLogIn login;

  // Not our header: nothing is cut (its records cannot be told apart).
  const std::string foreign = std::string(150, 'y') + NextRecord().substr(0, 20);
  pxtest::WriteFile(LogPath(1), foreign);
  log->SetCurrentProfile(kPlayerID_1);
  EXPECT_TRUE(pxtest::ReadFile(LogPath(1)) == foreign);

  // Emptied and not yet given its header again when its writer died.
  pxtest::WriteFile(LogPath(0), header.substr(0, 50));
  log->SetCurrentProfile(kPlayerID_0);
  log->Append(login);
  EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == header + RecordBytes(login));
}

TEST(LogTail, ARecordAnotherProcessIsStillWritingIsNotCut) {
  FreezeStamp();
  const std::string whole = WholeLog();
  pxtest::WriteFile(LogPath(0), whole);
  const std::string next = NextRecord();
  int halfway[2];
  ASSERT_EQ(0, pipe(halfway));
  const pid_t writer = fork();
  if (writer == 0) {
    // Appends as the log does, taking its time over the second half.
    const int fd = open(pxtest::Host(LogPath(0)).c_str(), O_WRONLY | O_APPEND);
    flock(fd, LOCK_EX);
    bool ok = write(fd, next.data(), 100) == 100 && write(halfway[1], "h", 1) == 1;
    usleep(200000);
    ok = ok && write(fd, next.data() + 100, next.size() - 100) == static_cast<ssize_t>(next.size() - 100);
    _exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(1, read(halfway[0], &c, 1));
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  LogData::Sparvo::CUserLogIn login;
  CLogFile::Instance()->Append(login);
  int status = 0;
  ASSERT_EQ(writer, waitpid(writer, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == whole + next + RecordBytes(login));
  close(halfway[0]);
  close(halfway[1]);
}

TEST(LogTail, EveryRecordKindReadsWholeAndEachTornOneIsCut) {
  FreezeStamp();
  using namespace LogData::Sparvo;
  const std::string text(40, 't');
  const char* t = text.c_str();
  std::vector<std::unique_ptr<CLogData>> kinds;
  kinds.emplace_back(new CTimeSync(1262304000, CTimeSync::kResetCodeClockDefault));
  kinds.emplace_back(new CNewUser(7));
  kinds.emplace_back(new CUserLogIn());
  kinds.emplace_back(new CUserLogOut(1));
  kinds.emplace_back(new CNavAreaStart(t));
  kinds.emplace_back(new CNavAreaExit());
  kinds.emplace_back(new CHelpRequest(t));
  kinds.emplace_back(new CTitleStart(7, t, "", 9));
  kinds.emplace_back(new CTitleExit(1));
  kinds.emplace_back(new CActivityStart(t, nullptr, t));
  kinds.emplace_back(new CActivityExit(-1, 1));
  kinds.emplace_back(new CActivityPause());
  kinds.emplace_back(new CActivityUnpause());
  kinds.emplace_back(new CLevelUp(t));
  kinds.emplace_back(new CLevelDown(t));
  kinds.emplace_back(new CRewardEarned(1, 2));
  kinds.emplace_back(new CHintRequest(0, t));
  kinds.emplace_back(new CCorrectAnswer(1, t, t));
  kinds.emplace_back(new CCorrectAnswerTimed(1, t, "", 0));
  kinds.emplace_back(new CWrongAnswer(2, "", t));
  kinds.emplace_back(new CWrongAnswerTimed(2, t, t, 0xBEEF));
  kinds.emplace_back(new CSemiCorrectAnswer(3, t, t));
  kinds.emplace_back(new CSemiCorrectAnswerTimed(3, t, t, 1));
  kinds.emplace_back(new CLowBatteryWarning());
  kinds.emplace_back(new CDebugInfo(0, std::string(400, 'd').c_str()));  // the long form
  kinds.emplace_back(new CCriticalError(t));
  kinds.emplace_back(new CAchievementEarned(0xABCD));
  kinds.emplace_back(new CTutorialStart(t));
  kinds.emplace_back(new CTutorialExit());
  kinds.emplace_back(new CCyoStart(t, t));
  kinds.emplace_back(new CCyoExit("", ""));
  kinds.emplace_back(new CGameStart(t));
  kinds.emplace_back(new CGameExit());
  kinds.emplace_back(new CGameAreaStart(t));
  kinds.emplace_back(new CGameAreaExit());
  std::string whole = WholeLog();
  for (const auto& kind : kinds) whole += RecordBytes(*kind);
  pxtest::WriteFile(LogPath(0), whole);
  EXPECT_EQ("", Select());
  EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == whole);
  // The same kinds torn after their header, and one byte short of whole.
  for (const auto& kind : kinds) {
    const std::string bytes = RecordBytes(*kind);
    for (size_t kept : {bytes[5] == '\xFF' ? size_t{10} : size_t{6}, bytes.size() - 1}) {
      if (kept == 0 || kept >= bytes.size()) continue;
      SCOPED_TRACE(std::to_string(kind->GetType()) + " torn at " + std::to_string(kept));
      pxtest::WriteFile(LogPath(0), whole + bytes.substr(0, kept));
      EXPECT_NE(std::string::npos, Select().find("partly written record was cut"));
      EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == whole);
    }
  }
}

TEST(LogTail, DamageInTheMiddleKeepsEveryByte) {
  FreezeStamp();
  // 1,000 records of 26 bytes; the body bytes read 0x0A.
  LogData::Sparvo::CHelpRequest help(std::string(19, '\n').c_str());
  const std::string record = RecordBytes(help);
  ASSERT_EQ(26u, record.size());
  CLogFile::Instance();
  CLogFile::Destroy();
  std::string log = pxtest::ReadFile(LogPath(0)).substr(0, 104);
  for (int i = 0; i < 1000; ++i) log += record;
  ASSERT_EQ(26104u, log.size());
  const size_t record10 = 104 + 10 * 26, record998 = 104 + 998 * 26;
  const struct {
    const char* what;
    size_t at;
    char byte;
    const char* report;
    bool appends;  // a record appended after the damage can still be found
  } cases[] = {
      // The long length then reads 0x0A0A0A0A from the body: past any record's size.
      {"a length byte of 0xFF", record10 + 5, '\xFF', "26 damaged bytes at offset 364 ", true},
      {"a type no record has", record10 + 4, 40, "26 damaged bytes at offset 364 ", true},
      {"a length that no record of its kind has", record10 + 4, 3, "26 damaged bytes at offset 364 ", true},
      // Claims 260 bytes where 52 are left: what is appended would be read as its payload.
      {"a length past the end, a whole record after it", record998 + 5, '\xFE', "record at offset 26052 ", false},
  };
  LogData::Sparvo::CUserLogIn login;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = log;
    damaged[c.at] = c.byte;
    pxtest::WriteFile(LogPath(0), damaged);
    const std::string report = Select();
    EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == damaged);
    EXPECT_NE(std::string::npos, report.find(c.report)) << report;
    EXPECT_EQ(std::string::npos, report.find("cut off"));
    CLogFile::Instance()->Append(login);
    EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == (c.appends ? damaged + RecordBytes(login) : damaged));
  }
}

namespace {

// A player's session as its records come, each a last append that can be torn: 559 tears.
std::vector<std::string> EverydayRecords() {
  using namespace LogData::Sparvo;
  const std::string failed = "Assertion failed: " + std::string(332, 'a');
  std::vector<std::unique_ptr<CLogData>> records;
  records.emplace_back(new CTimeSync(1262304000, CTimeSync::kResetCodeNormal));
  records.emplace_back(new CNewUser(3));
  records.emplace_back(new CUserLogIn());
  records.emplace_back(new CTitleStart(7, "PUZZLE GAME", "en-us", 1));
  records.emplace_back(new CActivityStart("COLORS", "LEVEL 1", "MATCH"));
  records.emplace_back(new CCorrectAnswer(3, "APPLE", "APPLE"));
  records.emplace_back(new CCorrectAnswerTimed(4, "ORANGE", "ORANGE", 1500));
  records.emplace_back(new CWrongAnswer(5, "PEAR", "APPLE"));
  records.emplace_back(new CHintRequest(6, "FRUIT"));
  records.emplace_back(new CRewardEarned(3, 1));
  records.emplace_back(new CActivityExit(3, 1));
  records.emplace_back(new CAchievementEarned(12));
  records.emplace_back(new CTitleExit(1));
  records.emplace_back(new CUserLogOut(1));
  records.emplace_back(new CCriticalError(failed.c_str()));  // the long form
  std::vector<std::string> bytes;
  for (const auto& record : records) bytes.push_back(RecordBytes(*record));
  return bytes;
}

std::string Header() {
  CLogFile::Instance();
  CLogFile::Destroy();
  return pxtest::ReadFile(LogPath(0)).substr(0, 104);
}

// The log is selected and a record appended: whether the check left `kept` and the record
// landed right behind it.
bool KeepsAndAppends(const std::string& log, const std::string& kept, std::string* report = nullptr) {
  pxtest::WriteFile(LogPath(0), log);
  const std::string said = Select();
  if (report != nullptr) *report = said;
  if (pxtest::ReadFile(LogPath(0)) != kept) return false;
  LogData::Sparvo::CUserLogIn login;
  CLogFile::Instance()->Append(login);
  return pxtest::ReadFile(LogPath(0)) == kept + RecordBytes(login);
}

}  // namespace

TEST(LogTail, EveryTearOfAnEverydayLastAppendIsCut) {
  FreezeStamp();
  const std::vector<std::string> records = EverydayRecords();
  std::string log = Header();
  std::string missed;
  size_t tears = 0;
  for (const std::string& record : records) {
    for (size_t kept = 1; kept < record.size(); ++kept, ++tears) {
      if (!KeepsAndAppends(log + record.substr(0, kept), log))
        missed += " " + std::to_string(static_cast<unsigned char>(record[4])) + "@" + std::to_string(kept);
    }
    log += record;
  }
  EXPECT_EQ(559u, tears);
  EXPECT_EQ("", missed) << "type@bytes kept";
}

TEST(LogTail, AWholeRecordBetweenTwoTearsIsKept) {
  FreezeStamp();
  const std::vector<std::string> records = EverydayRecords();
  const std::string start = Header() + records[0] + records[1];
  // A writer that had checked the tail appended R after another writer died in T1; then a
  // writer died in T2. T1 is kept as damage, R stays, T2 is cut and the next append follows R.
  // (Rs with a payload, T2s whose last bytes do not read as a whole record: see below and the
  // damaged-and-torn test.)
  const struct {
    size_t t1, kept1, r, t2, kept2;
  } shapes[] = {
      {1, 8, 8, 4, 12},       // CNewUser torn at 8 and a hint: T1 and R's start read as one record
      {14, 100, 13, 14, 50},  // a long critical error torn inside its text; it claims past the end
      {6, 20, 5, 8, 12},      // a timed answer torn after its first text
      {3, 22, 12, 7, 15},     // a title start torn after its first text
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.t1) + "@" + std::to_string(shape.kept1));
    const std::string whole = start + records[shape.t1].substr(0, shape.kept1) + records[shape.r];
    std::string report;
    EXPECT_TRUE(KeepsAndAppends(whole + records[shape.t2].substr(0, shape.kept2), whole, &report));
    EXPECT_NE(std::string::npos, report.find("damaged bytes at offset " + std::to_string(start.size()) + " "))
        << report;
    EXPECT_EQ(std::string::npos, report.find("halt")) << report;
    // Read again, the appended record is whole and only T1 is damage.
    report = Select();
    EXPECT_EQ(std::string::npos, report.find("cut off")) << report;
    EXPECT_EQ(std::string::npos, report.find("halt")) << report;
    EXPECT_NE(std::string::npos, report.find("damaged bytes at offset " + std::to_string(start.size()) + " "))
        << report;
  }
  // T1 of every record at every length: nothing from R back is ever cut, at most T2 is, and
  // the next append lands at the end. A six-byte log-in as R can read as the rest of T1's
  // fields, and T2 as more of them: then the bytes are those of one torn append and are cut as
  // one, so with it only what comes before T1 is sure to stay.
  std::string missed;
  for (size_t r : {2, 8, 5}) {
    for (const std::string& t2 : {records[3].substr(0, 22), records[4].substr(0, 12)}) {
      for (const std::string& t1 : records) {
        for (size_t kept = 1; kept < t1.size(); ++kept) {
          const std::string whole = start + t1.substr(0, kept) + records[r];
          const std::string log = whole + t2;
          pxtest::WriteFile(LogPath(0), log);
          Select();
          const std::string checked = pxtest::ReadFile(LogPath(0));
          LogData::Sparvo::CUserLogIn login;
          CLogFile::Instance()->Append(login);
          const size_t sure = r == 2 ? start.size() : whole.size();
          if (checked.size() < sure || log.compare(0, checked.size(), checked) != 0 ||
              pxtest::ReadFile(LogPath(0)) != checked + RecordBytes(login))
            missed += " " + std::to_string(static_cast<unsigned char>(t1[4])) + "@" + std::to_string(kept);
        }
      }
    }
  }
  EXPECT_EQ("", missed) << "type@bytes kept";
}

TEST(LogTail, ACompletedLastRecordWithADamagedHeaderIsKept) {
  FreezeStamp();
  const std::vector<std::string> records = EverydayRecords();
  const std::string start = Header() + records[0] + records[1];
  LogData::Sparvo::CDebugInfo note(0, "hello world");
  const struct {
    const char* what;
    std::string last;
    size_t at;
    char byte;
    bool appends;  // else the record claims past the end, and what is appended would be hidden
  } cases[] = {
      // The long form takes the next record's first four bytes as the length: a walk of the
      // lengths would never reach what is appended.
      {"a log-in with the long form", records[2], 5, '\xFF', false},
      {"a title exit with the long form", records[12], 5, '\xFF', false},
      {"a log-in of another type", records[2], 4, 40, true},
      {"a note whose text ends before its length", RecordBytes(note), 5, 100, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string last = c.last;
    last[c.at] = c.byte;
    pxtest::WriteFile(LogPath(0), start + last);
    const std::string report = Select();
    EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == start + last);
    EXPECT_NE(std::string::npos, report.find(" damaged bytes at offset " + std::to_string(start.size()) + " "))
        << report;
    Plovix::Tessel::Host::ClearCapturedDebug();
    LogData::Sparvo::CUserLogIn login;
    CLogFile::Instance()->Append(login);
    CLogFile::Instance()->Append(login);
    EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) ==
                start + last + (c.appends ? RecordBytes(login) + RecordBytes(login) : std::string()));
    // Each record lost to the halt is told.
    const std::string dropped = Captured();
    const size_t first = dropped.find("record of type 3 was not appended");
    EXPECT_EQ(!c.appends, first != std::string::npos) << dropped;
    if (!c.appends) EXPECT_NE(std::string::npos, dropped.find("record of type 3 was not appended", first + 1));
  }
}

TEST(LogTail, DamageAndATornLastAppendSkipOnlyTheDamagedRecord) {
  FreezeStamp();
  LogData::Sparvo::CHelpRequest help(std::string(19, '\n').c_str());
  std::string log = Header();
  for (int i = 0; i < 1000; ++i) log += RecordBytes(help);
  log[104 + 10 * 26 + 5] = '\xFF';  // record 10's length
  const std::vector<std::string> records = EverydayRecords();
  const struct {
    std::string torn;
    bool cut;
  } tears[] = {
      {RecordBytes(help).substr(0, 6), true},
      {RecordBytes(help).substr(0, 25), true},
      {records[6].substr(0, 20), true},
      // After damage, where records may be read out of step, a tail is kept when its last
      // bytes read as a whole record (03 00, " GAME\0") or it is too short to show its kind
      // and length; the append follows it.
      {records[1].substr(0, 8), false},
      {records[3].substr(0, 22), false},
      {RecordBytes(help).substr(0, 1), false},
  };
  for (const auto& tear : tears) {
    SCOPED_TRACE(tear.torn.size());
    std::string report;
    EXPECT_TRUE(KeepsAndAppends(log + tear.torn, tear.cut ? log : log + tear.torn, &report));
    EXPECT_EQ(tear.cut, report.find("cut off") != std::string::npos) << report;
    EXPECT_NE(std::string::npos, report.find("26 damaged bytes at offset 364 ")) << report;
    EXPECT_EQ(tear.cut, report.find("more damaged") == std::string::npos) << report;
    // Read again, the appended record is whole and the damage is what it was.
    const std::string again = Select();
    EXPECT_EQ(std::string::npos, again.find("cut off")) << again;
    EXPECT_EQ(std::string::npos, again.find("halt")) << again;
    EXPECT_NE(std::string::npos, again.find("26 damaged bytes at offset 364 ")) << again;
  }
}

TEST(LogTail, ADamagedLengthAndATearCutNoWholeRecord) {
  FreezeStamp();
  // A length that changed leaves the lengths' step: whatever the walk of them does not end on
  // may hold whole records, which stay, with any tear after them.
  LogData::Sparvo::CHelpRequest help(std::string(19, '\n').c_str());
  std::string body = Header();
  for (int i = 0; i < 1000; ++i) body += RecordBytes(help);
  const struct {
    size_t at;
    char byte;
  } lengths[] = {
      {104 + 10 * 26 + 5, '\xFF'},   // the long form, past the end
      {104 + 998 * 26 + 5, '\xFE'},  // past the end, one whole record after it
      {104 + 998 * 26 + 5, 42},      // the walk lands inside the last record
      {104 + 998 * 26 + 5, 8},       // the walk lands inside the damaged one
  };
  std::string missed;
  for (const auto& length : lengths) {
    std::string damaged = body;
    damaged[length.at] = length.byte;
    for (size_t kept : {1, 3, 5, 8, 20}) {
      const std::string log = damaged + RecordBytes(help).substr(0, kept);
      pxtest::WriteFile(LogPath(0), log);
      Select();
      const std::string checked = pxtest::ReadFile(LogPath(0));
      if (checked.size() < damaged.size() || log.compare(0, checked.size(), checked) != 0)
        missed += " " + std::to_string(length.at) + "/" + std::to_string(kept);
    }
  }
  EXPECT_EQ("", missed) << "damaged byte/tear";
}

TEST(LogTail, AWriterThatLookedBeforeCutsAnotherWritersTornAppend) {
  FreezeStamp();
  const std::vector<std::string> records = EverydayRecords();
  const std::string start = Header() + records[0];
  pxtest::WriteFile(LogPath(0), start);
  Select();
  // Another process appends a whole record and dies in the next one; this writer, which
  // checked the tail at log-in, appends after them.
  pxtest::WriteFile(LogPath(0), start + records[4] + records[5].substr(0, 9));
  Plovix::Tessel::Host::ClearCapturedDebug();
  LogData::Sparvo::CUserLogIn login;
  CLogFile::Instance()->Append(login);
  EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == start + records[4] + RecordBytes(login));
  EXPECT_NE(std::string::npos, Captured().find("partly written record was cut"));
  // Its own appends need no look at the log.
  CLogFile::Instance()->Append(login);
  EXPECT_TRUE(pxtest::ReadFile(LogPath(0)) == start + records[4] + RecordBytes(login) + RecordBytes(login));
}

namespace {

// Where a reader that walks record lengths from the header stops; the record starts it passes.
size_t WalkLengths(const std::string& log, std::vector<size_t>* starts = nullptr) {
  size_t at = 104;
  while (log.size() - at >= 6) {
    const unsigned char* head = reinterpret_cast<const unsigned char*>(log.data() + at);
    size_t size = 6 + head[5];
    if (head[5] == 0xFF) {
      if (log.size() - at < 10) break;
      size = 10 + (head[6] | head[7] << 8 | head[8] << 16 | static_cast<size_t>(head[9]) << 24);
    }
    if (size > log.size() - at) break;
    if (starts != nullptr) starts->push_back(at);
    at += size;
  }
  return at;
}

// The log is selected and `later` records appended: how many of them a walk of the lengths
// from the header reaches, and how many were written where it does not (the check cut more
// than what follows `kept`, or changed a byte: all of them).
struct Reach {
  size_t reached, lost;
};
Reach LaterAppends(const std::string& log, size_t later, size_t kept) {
  pxtest::WriteFile(LogPath(0), log);
  Select();
  const std::string checked = pxtest::ReadFile(LogPath(0));
  if (checked.size() < kept || log.compare(0, checked.size(), checked) != 0) return Reach{0, later};
  std::vector<size_t> appended;
  for (size_t i = 0; i < later; ++i) {
    LogData::Sparvo::CTitleStart next(static_cast<unsigned long>(i), "LATER", "en-us", 1);
    appended.push_back(checked.size() + i * RecordBytes(next).size());
    CLogFile::Instance()->Append(next);
  }
  const std::string after = pxtest::ReadFile(LogPath(0));
  std::vector<size_t> starts;
  WalkLengths(after, &starts);
  Reach reach{0, 0};
  for (size_t at : appended) {
    if (std::find(starts.begin(), starts.end(), at) != starts.end()) {
      ++reach.reached;
    } else if (at < after.size()) {
      ++reach.lost;
    }
  }
  return reach;
}

}  // namespace

TEST(LogTail, AfterContentDamageEveryShortTearIsCutAndLaterAppendsAreReached) {
  FreezeStamp();
  const std::vector<std::string> records = EverydayRecords();
  const std::string header = Header();
  // Damage inside a record that changes no length: a reader walking the lengths stays in step.
  const struct {
    const char* what;
    size_t record, at;
    char byte;
  } damages[] = {
      {"a character of a title start's name zeroed", 3, 12, '\0'},
      {"a title start's name terminator overwritten", 3, 21, 'X'},
      {"a title start's locale terminator overwritten", 3, 27, 'Y'},
      {"a character of a long critical error zeroed", 14, 40, '\0'},
      {"an answer's terminator overwritten", 5, 15, 'A'},
  };
  size_t shapes = 0, reached = 0, appended = 0;
  std::string missed;
  for (const auto& damage : damages) {
    for (bool last : {false, true}) {  // the damaged record in the middle, or right before the tear
      std::string log = header;
      for (size_t i = 0; i < records.size() && (!last || i <= damage.record); ++i) log += records[i];
      std::string damaged = log;
      size_t start = header.size();
      for (size_t i = 0; i < damage.record; ++i) start += records[i].size();
      ASSERT_NE(damaged[start + damage.at], damage.byte);
      damaged[start + damage.at] = damage.byte;
      for (const std::string& torn : records) {
        for (size_t kept = 1; kept <= 9 && kept < torn.size(); ++kept, ++shapes) {
          const Reach got = LaterAppends(damaged + torn.substr(0, kept), 3, damaged.size());
          reached += got.reached;
          appended += 3;
          if (got.reached != 3)
            missed += std::string(" ") + (last ? "L" : "M") + std::to_string(damage.record) + "/" +
                      std::to_string(static_cast<unsigned char>(torn[4])) + "@" + std::to_string(kept);
        }
      }
    }
  }
  RecordProperty("Shapes", static_cast<int>(shapes));
  RecordProperty("LaterAppendsReached", static_cast<int>(reached));
  RecordProperty("LaterAppends", static_cast<int>(appended));
  EXPECT_EQ("", missed) << "damaged record/torn type@bytes kept";
}

namespace {

// Whether `tail`, after `start`, is one whole record but for a byte of its length: with the
// length of its bytes the log reads whole.
bool WholeButForItsLength(const std::string& start, std::string tail) {
  if (tail.size() < 6 || (tail.size() - 6 >= 255 && (tail.size() < 10 || tail[5] != '\xFF'))) return false;
  if (tail.size() - 6 < 255) {
    tail[5] = static_cast<char>(tail.size() - 6);
  } else {
    for (size_t i = 0; i < 4; ++i) tail[6 + i] = static_cast<char>((tail.size() - 10) >> (8 * i));
  }
  pxtest::WriteFile(LogPath(0), start + tail);
  return Select().empty() && pxtest::ReadFile(LogPath(0)) == start + tail;
}

}  // namespace

TEST(LogTail, TwoTornAppendsInARowAreCutAndLaterAppendsAreReached) {
  // Two writers died one after the other, the second before it looked at the log: T1 of every
  // record at every length, then a short T2. Time stamps of two minutes (40 E2 01 00).
  FreezeStamp();
  BaseUtils::Instance()->mStartMSecs = 5000000 - 0x1E240;
  const std::vector<std::string> records = EverydayRecords();
  ASSERT_EQ('\x40', records[0][0]);
  const std::string start = Header() + records[0] + records[1];
  size_t shapes = 0, reached = 0, lost = 0, whole = 0;
  std::string missed;
  for (const std::string& t1 : records) {
    for (size_t kept1 = 1; kept1 < t1.size(); ++kept1) {
      for (size_t t2 : {2, 3, 14}) {
        for (size_t kept2 = 1; kept2 <= 5; ++kept2, ++shapes) {
          const std::string tail = t1.substr(0, kept1) + records[t2].substr(0, kept2);
          const Reach got = LaterAppends(start + tail, 2, start.size());
          reached += got.reached;
          lost += got.lost;
          if (got.reached == 2) continue;
          // Kept only where the two tears read as one whole record but for its length, as
          // such a record is kept.
          if (pxtest::ReadFile(LogPath(0)).compare(0, start.size() + tail.size(), start + tail) == 0 &&
              WholeButForItsLength(start, tail)) {
            ++whole;
            continue;
          }
          missed += " " + std::to_string(static_cast<unsigned char>(t1[4])) + "@" + std::to_string(kept1) + "+" +
                    std::to_string(static_cast<unsigned char>(records[t2][4])) + "@" + std::to_string(kept2);
        }
      }
    }
  }
  RecordProperty("Shapes", static_cast<int>(shapes));
  RecordProperty("LaterAppendsReached", static_cast<int>(reached));
  RecordProperty("LaterAppends", static_cast<int>(2 * shapes));
  RecordProperty("LaterAppendsNotReachedButWritten", static_cast<int>(lost));
  RecordProperty("ShapesKeptAsAWholeRecordButForItsLength", static_cast<int>(whole));
  EXPECT_EQ(0u, lost);
  EXPECT_EQ("", missed) << "T1 type@bytes+T2 type@bytes";
}
