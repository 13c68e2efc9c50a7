// The end of a usage log after a writer died in the middle of an append: a partial last
// record is cut off when the log is selected or first appended to; the header and the whole
// records keep their bytes, and a log that is not ours is left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SparvoJSON/LogDataSession.h>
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
