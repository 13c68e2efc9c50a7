// Saves on a nearly full file system: a small tmpfs mounted over a device folder inside a
// private mount namespace of this test process (root only; skipped elsewhere). A save that
// cannot fit reports failure and leaves the old file; the next save with room works.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/LogDataSession.h>
#include <SparvoJSON/LogFile.h>
#include "crash/CrashTestSupport.h"

namespace {

// The usage log's folder, so that all three kinds of file share the small disk.
const std::string kFullDiskFolder = "/PX/Bulk/Data/Uploads/0";
const std::string kDoc = kFullDiskFolder + "/doc.json";
const std::string kCfg = kFullDiskFolder + "/request.txt";
const std::string kFullDiskLog = kFullDiskFolder + "/profile.log";
const uint32_t kSaveDeniedErr = 0x10001005u;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs needs root (and a private mount namespace)";
    if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no private mount namespace here: " << strerror(errno);
    // Nothing mounted below may reach the machine's own namespace.
    ASSERT_EQ(0, mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr)) << strerror(errno);
    CLogFile::Destroy();
    pxtest::MakeDirs(kFullDiskFolder);
    mMountPoint = pxtest::Host(kFullDiskFolder);
    ASSERT_EQ(0, mount("tmpfs", mMountPoint.c_str(), "tmpfs", 0, "size=512k")) << strerror(errno);
    mMounted = true;
  }
  void TearDown() override {
    CLogFile::Destroy();
    if (mMounted) umount2(mMountPoint.c_str(), MNT_DETACH);
  }

  // Fills the disk but for about `room` bytes (whole pages).
  void FillBut(size_t room) {
    const std::string filler = mMountPoint + "/filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {}
    const off_t full = lseek(fd, 0, SEEK_END);
    ASSERT_EQ(0, ftruncate(fd, full > static_cast<off_t>(room) ? full - static_cast<off_t>(room) : 0));
    close(fd);
  }
  void MakeRoom() { unlink((mMountPoint + "/filler").c_str()); }

  std::string mMountPoint;
  bool mMounted = false;
};

uint32_t SaveDoc(size_t padding) {
  OZM::CJSonFile doc(kDoc, 0);
  doc.mRoot["pad"] = OZM::Value(std::string(padding, 'd'));
  return doc.Save();
}

bool WriteRequestFile(unsigned keys) {
  CFileIO file;
  file.Open(kCfg.c_str());
  for (unsigned i = 0; i < keys; ++i) file.SetStr(("Key" + std::to_string(i)).c_str(), std::string(200, 'v').c_str());
  return file.Write();
}

void AppendRecord(size_t text) {
  LogData::Sparvo::CDebugInfo record(1, std::string(text, 'r').c_str());
  CLogFile::Instance()->Append(record);
}

}  // namespace

TEST_F(FullDisk, JsonAndKeyValueSavesThatDoNotFitKeepTheOldFile) {
  ASSERT_EQ(0u, SaveDoc(100));
  ASSERT_TRUE(WriteRequestFile(2));
  const std::string oldDoc = pxtest::ReadFile(kDoc);
  const std::string oldCfg = pxtest::ReadFile(kCfg);
  FillBut(8192);

  EXPECT_EQ(kSaveDeniedErr, SaveDoc(100000));
  EXPECT_FALSE(WriteRequestFile(400));
  EXPECT_EQ(oldDoc, pxtest::ReadFile(kDoc));
  EXPECT_EQ(oldCfg, pxtest::ReadFile(kCfg));
  EXPECT_EQ(0u, OZM::CJSonFile(kDoc, 0).Load());
  EXPECT_TRUE(crashtest::Shadows(kFullDiskFolder).empty());

  // What fits is saved even now; with room, the big ones too.
  EXPECT_EQ(0u, SaveDoc(200));
  MakeRoom();
  EXPECT_EQ(0u, SaveDoc(100000));
  EXPECT_TRUE(WriteRequestFile(400));
  OZM::CJSonFile doc(kDoc, 0);
  ASSERT_EQ(0u, doc.Load());
  EXPECT_EQ(100000u, doc.mRoot["pad"].asString().size());
  CFileIO cfg;
  ASSERT_TRUE(cfg.Open(kCfg.c_str()));
  EXPECT_TRUE(cfg.HasKey("Key399"));
}

TEST_F(FullDisk, CreatingAMissingDocumentLeavesNoEmptyFile) {
  FillBut(0);
  EXPECT_EQ(1u, OZM::CJSonFile(kDoc, 1).Load());
  EXPECT_FALSE(pxtest::Exists(kDoc));
  EXPECT_TRUE(crashtest::Shadows(kFullDiskFolder).empty());
  MakeRoom();
  EXPECT_EQ(0u, OZM::CJSonFile(kDoc, 1).Load());
  EXPECT_EQ("{}\r\n", pxtest::ReadFile(kDoc));
}

TEST_F(FullDisk, ARecordThatDoesNotFitLeavesTheLogWhole) {
  CLogFile::Instance()->SetCurrentProfile(kPlayerID_0);
  AppendRecord(100);
  const std::string old = pxtest::ReadFile(kFullDiskLog);
  FillBut(8192);

  AppendRecord(60000);  // partly written, then cut back
  EXPECT_EQ(old, pxtest::ReadFile(kFullDiskLog));
  AppendRecord(1000);
  MakeRoom();
  AppendRecord(60000);

  std::vector<crashtest::LogRecord> records;
  ASSERT_TRUE(crashtest::SplitLog(pxtest::ReadFile(kFullDiskLog), &records));
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(2u + 100 + 1, records[0].payload.size());
  EXPECT_EQ(2u + 1000 + 1, records[1].payload.size());
  EXPECT_EQ(2u + 60000 + 1, records[2].payload.size());
}
