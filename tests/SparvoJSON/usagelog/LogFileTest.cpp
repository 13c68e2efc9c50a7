// CLogFile: the three logs and their headers, profile selection, appending and the cap.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <string>

#include <SparvoJSON/LogDataSparvo.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/LogHeader.h>
#include "usagelog/LogFileTestSupport.h"

using namespace logtest;
using namespace LogData::Sparvo;
using Plovix::Tessel::Host::CapturedDebug;
using Plovix::Tessel::Host::ClearCapturedDebug;

namespace {

const size_t kHeader = CLogHeader::kSize;

// Makes slot 0's log `size` bytes long before the log object exists (a long log is never
// rewritten, so its content does not matter).
void SizeLog0(off_t size) {
  pxtest::WriteFile(LogPath(0), "");
  ASSERT_EQ(0, truncate(pxtest::Host(LogPath(0)).c_str(), size));
}

// A debug-info record of exactly `size` bytes (long form: 10-byte header, code, text, zero).
void AppendDebugInfoOfSize(size_t size) {
  const std::string text(size - 13, 't');
  CDebugInfo record(0, text.c_str());
  ASSERT_EQ(size, record.GetPack()->GetSize());
  CLogFile::Instance()->Append(record);
}

size_t FileSizeOf(const std::string& logical) { return pxtest::ReadFile(logical).size(); }

}  // namespace

TEST(LogFile, FirstStartMakesThreeHeadersAndNoProfile) {
  CLogFile* log = CLogFile::Instance();
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(HeaderHex(slot), FileHex(LogPath(slot))) << slot;
  EXPECT_EQ(kLoggingProfileUnset, log->GetCurrentProfile());
  EXPECT_FALSE(log->IsProfileSet());
  EXPECT_EQ(log, CLogFile::mpInstance);
  CLogFile::Destroy();
  EXPECT_EQ(nullptr, CLogFile::mpInstance);
}

TEST(LogFile, ShortLogIsRepairedALongOneLeftAlone) {
  pxtest::WriteFile(LogPath(0), std::string(50, 'x'));
  const std::string damaged(200, 'y');
  pxtest::WriteFile(LogPath(1), damaged);
  CLogFile::Instance();
  EXPECT_EQ(HeaderHex(0), FileHex(LogPath(0)));
  EXPECT_EQ(damaged, pxtest::ReadFile(LogPath(1)));
  EXPECT_EQ(HeaderHex(2), FileHex(LogPath(2)));
}

TEST(LogFile, ProfileSelection) {
  CLogFile* log = CLogFile::Instance();
  const std::string refused = "Fatal Logging Error, current profile set to out of range value.  Logging will halt.\n";
  struct Case {
    bool byPlayer;  // the tPlayerID overload, else tLoggingProfile
    int value;
    int expected;
    bool message;
  } cases[] = {
      {false, 1, 1, false},   {false, 3, 1, true},   // 3 is no logging profile: the old one stays
      {false, -7, -7, false},                        // any value up to 2 is stored
      {true, 2, 2, false},    {true, 3, -1, false},  // the guest player
      {true, 7, -2, false},   {true, -1, -2, false},  {true, 0, 0, false},
      {false, -1, -1, false}, {false, -2, -2, false},
  };
  for (const Case& c : cases) {
    ClearCapturedDebug();
    if (c.byPlayer)
      log->SetCurrentProfile(static_cast<tPlayerID>(c.value));
    else
      log->SetCurrentProfile(static_cast<tLoggingProfile>(c.value));
    EXPECT_EQ(c.expected, log->GetCurrentProfile()) << c.byPlayer << " " << c.value;
    EXPECT_EQ(c.expected != -2, log->IsProfileSet());
    auto lines = CapturedDebug();
    ASSERT_EQ(c.message ? 1u : 0u, lines.size()) << c.value;
    if (c.message) {
      EXPECT_EQ(refused, lines[0].text);
      EXPECT_EQ(3, lines[0].level);
      EXPECT_EQ(0, lines[0].module);
    }
  }
}

TEST(LogFile, AppendWritesTheRecordBytesAtTheEndOfTheSelectedLog) {
  FreezeStamp();
  CLogFile* log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_1);
  CUserLogIn login;
  CHelpRequest help(const_cast<char*>("abc"));
  CLogFile& same = (*log << login);
  EXPECT_EQ(log, &same);
  log->Append(help);
  EXPECT_EQ(HeaderHex(1) + kStampHex + "0300" + kStampHex + "0704" + "61626300", FileHex(LogPath(1)));
  EXPECT_EQ(HeaderHex(0), FileHex(LogPath(0)));
  EXPECT_EQ(HeaderHex(2), FileHex(LogPath(2)));
  EXPECT_EQ("0300", Hex(login).substr(8));  // the record stays the caller's, untouched
}

TEST(LogFile, GuestAndUnsetWriteNothingAndCountNothing) {
  // Seven bytes below the cap: counting the dropped 6-byte records would close the log.
  SizeLog0(CLogFile::kMaxTotalSize - 2 * kHeader - 7);
  CLogFile* log = CLogFile::Instance();
  CUserLogIn login;
  log->Append(login);  // unset
  log->SetCurrentProfile(kPlayerID_GUEST);
  log->Append(login);
  log->Append(login);
  EXPECT_EQ(CLogFile::kMaxTotalSize - 2 * kHeader - 7, FileSizeOf(LogPath(0)));
  log->SetCurrentProfile(kPlayerID_0);
  log->Append(login);
  EXPECT_EQ(CLogFile::kMaxTotalSize - 2 * kHeader - 1, FileSizeOf(LogPath(0)));
}

TEST(LogFile, TheCapIsSharedByTheThreeLogsAndCountsDroppedRecords) {
  const size_t start = CLogFile::kMaxTotalSize - 10 - 2 * kHeader;  // total 1,023,990
  SizeLog0(start);
  CLogFile* log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_2);
  CNavAreaStart tenBytes(const_cast<char*>("abc"));
  ASSERT_EQ(10u, tenBytes.GetPack()->GetSize());
  log->Append(tenBytes);  // reaches 1,024,000: dropped
  CUserLogIn login;
  log->Append(login);  // dropped too: the total kept the 10 bytes
  EXPECT_EQ(kHeader, FileSizeOf(LogPath(2)));

  CLogFile::Destroy();  // a new start measures the files again
  log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_2);
  CNavAreaStart nineBytes(const_cast<char*>("ab"));
  log->Append(nineBytes);  // 1,023,999: written
  log->Append(login);
  EXPECT_EQ(kHeader + 9, FileSizeOf(LogPath(2)));
  EXPECT_EQ(start, FileSizeOf(LogPath(0)));
}

TEST(LogFile, FirstStartTotalIsThreeHeaders) {
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  AppendDebugInfoOfSize(CLogFile::kMaxTotalSize - 3 * kHeader);
  EXPECT_EQ(kHeader, FileSizeOf(LogPath(0)));
  CLogFile::Destroy();
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  AppendDebugInfoOfSize(CLogFile::kMaxTotalSize - 3 * kHeader - 1);
  EXPECT_EQ(CLogFile::kMaxTotalSize - 2 * kHeader - 1, FileSizeOf(LogPath(0)));
}

TEST(LogFile, LogsBeyondFourGigabytesDoNotWrapTheTotal) {
  // Sparse: 2^32 + 1000 bytes would count as 1,208 if the total wrapped.
  SizeLog0((off_t{1} << 32) + 1000);
  CLogFile* log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_1);
  CUserLogIn login;
  log->Append(login);
  EXPECT_EQ(kHeader, FileSizeOf(LogPath(1)));
}

TEST(LogFile, AnInterruptedAppendLeavesNoPartialRecord) {
  CLogFile* log = CLogFile::Instance();
  log->SetCurrentProfile(kPlayerID_0);
  CHelpRequest first(const_cast<char*>("first"));
  log->Append(first);
  const std::string before = pxtest::ReadFile(LogPath(0));

  // The file may grow by 3 bytes only: the 10-byte record stops short.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
  struct rlimit tight = old;
  tight.rlim_cur = before.size() + 3;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &tight));
  CHelpRequest cut(const_cast<char*>("abc"));
  log->Append(cut);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &old));
  EXPECT_EQ(before, pxtest::ReadFile(LogPath(0)));

  CUserLogIn login;  // the next record follows the last whole one
  log->Append(login);
  EXPECT_EQ(before.size() + 6, FileSizeOf(LogPath(0)));
  EXPECT_EQ(Hex(login), FileHex(LogPath(0)).substr(2 * before.size()));
}

TEST(LogFile, MissingLogIsReportedAndLaterRecordsDropped) {
  // A folder where the log should be: it cannot be opened as a file.
  pxtest::MakeDirs(LogPath(1));
  ClearCapturedDebug();
  CLogFile* log = CLogFile::Instance();
  EXPECT_NE(std::string::npos, Plovix::Tessel::Host::CapturedDebugText().find(
                                   "Fatal Logging Error; logging will halt. Error finding the log resource 1: "
                                   "/PX/Bulk/Data/Uploads/1/profile.log\n"));
  log->SetCurrentProfile(kPlayerID_1);
  CUserLogIn login;
  log->Append(login);  // nothing to write to, nothing reported
  log->SetCurrentProfile(kPlayerID_2);
  log->Append(login);
  EXPECT_EQ(kHeader + 6, FileSizeOf(LogPath(2)));
}

TEST(LogFile, InitLogFileAndHelpers) {
  CLogFile* log = CLogFile::Instance();
  pxtest::WriteFile("/PX/Bulk/x.log", "");
  FILE* stream = fopen(pxtest::Host("/PX/Bulk/x.log").c_str(), "rb+");
  ASSERT_NE(nullptr, stream);
  log->InitLogFile(stream, static_cast<tPlayerID>(0x102));  // the log number is the low byte
  EXPECT_EQ(104, FileSize(stream));
  fseek(stream, 10, SEEK_SET);
  EXPECT_EQ(104, FileSize(stream));
  EXPECT_EQ(10, ftell(stream));  // the position is kept
  fclose(stream);
  EXPECT_EQ(HeaderHex(2), FileHex("/PX/Bulk/x.log"));
  log->InitLogFile(nullptr, kPlayerID_0);
  EXPECT_EQ(0, FileSize(nullptr));

  FileCreate("/PX/Bulk/y.log");
  EXPECT_TRUE(pxtest::Exists("/PX/Bulk/y.log"));
  FileCreate(nullptr);
}
