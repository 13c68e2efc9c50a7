// The trace file under the device root, and plain file access.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TestPlayer.h"

using namespace Plovix::Tessel;

TEST(TraceFile, CreatedOnFirstUseEmptiedAndAppended) {
  PX_TEST_ALONE_IN_PROCESS();  // the trace file is the process's, made on first use
  // Earlier contents, so the test shows the file is emptied on first use rather than appended to.
  pxtest::WriteFile("/tmp/fltrace.txt", "an earlier trace\n");
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  Host::ClearCapturedDebug();
  player.mTables.debug.Debug(&player.mMovie, "first", 99);
  player.mTables.debug.Debug(&player.mMovie, "second line", 0);
  // Null text adds nothing to either the file or the debug output.
  player.mTables.debug.Debug(&player.mMovie, nullptr, 0);
  // The file gets a newline after each message, the debug output only the raw text; the second
  // argument 99 changes neither.
  EXPECT_EQ("first\nsecond line\n", pxtest::ReadFile("/tmp/fltrace.txt"));
  EXPECT_EQ("firstsecond line", Host::CapturedDebugText());
}

TEST(TraceFile, ACreationFailureIsReportedOnceThenOnlyTheDebugOutput) {
  PX_TEST_ALONE_IN_PROCESS();  // the trace file is the process's, made on first use
  // A file stands where the /tmp folder belongs, so creating the trace file under it must fail.
  pxtest::RemoveAll("/tmp");
  pxtest::WriteFile("/tmp", "");  // a file where the folder should be
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  Host::ClearCapturedDebug();
  player.mTables.debug.Debug(&player.mMovie, "one", 0);
  // The failure is reported right after the first message.
  EXPECT_EQ("oneSI_Debug CreateFile(/tmp/fltrace.txtCreate File ERROR\r\n", Host::CapturedDebugText());
  Host::ClearCapturedDebug();
  player.mTables.debug.Debug(&player.mMovie, "two", 0);
  // The second message goes to the debug output alone: the failure is not reported again.
  EXPECT_EQ("two", Host::CapturedDebugText());
}

TEST(TraceFile, ALinkPlantedAtItsNameIsNotFollowed) {
  PX_TEST_ALONE_IN_PROCESS();  // the trace file is the process's, made on first use
  pxtest::WriteFile("/PX/Base/precious.txt", "keep me\n");
  pxtest::RemoveAll("/tmp/fltrace.txt");
  // A symbolic link at the trace file's name that points at another file.
  ASSERT_EQ(0, symlink(pxtest::Host("/PX/Base/precious.txt").c_str(), pxtest::Host("/tmp/fltrace.txt").c_str()));
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  Host::ClearCapturedDebug();
  player.mTables.debug.Debug(&player.mMovie, "one", 0);
  // Creation refuses the link: the target's contents survive and the same creation error is
  // reported.
  EXPECT_EQ("keep me\n", pxtest::ReadFile("/PX/Base/precious.txt"));
  EXPECT_EQ("oneSI_Debug CreateFile(/tmp/fltrace.txtCreate File ERROR\r\n", Host::CapturedDebugText());
}

TEST(FileEntries, OpenReadSizeSeekClose) {
  pxtest::WriteFile("/PX/Bulk/movie/data.bin", "0123456789");
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_FileAccessFncs& f = player.mTables.file;
  MM_Object* m = &player.mMovie;
  void* file = nullptr;
  // Back-slashes in the path are accepted in place of slashes.
  ASSERT_EQ(1, f.OpenFile(m, "\\PX\\Bulk\\movie\\data.bin", 0, &file));  // back-slashes
  unsigned char buffer[8] = {};
  EXPECT_EQ(4, f.ReadFile(m, file, buffer, 4));
  EXPECT_EQ(std::string("0123"), std::string(reinterpret_cast<char*>(buffer), 4));
  EXPECT_EQ(10, f.GetFileSize(m, file));
  // Reading continues from offset 4, after the first four bytes.
  EXPECT_EQ(2, f.ReadFile(m, file, buffer, 2));  // the size query kept the position
  EXPECT_EQ('4', buffer[0]);
  // Origin 2 counts from the end: 10 − 3 = 7, so an 8-byte read gets only the 3 bytes 7, 8 and 9.
  EXPECT_EQ(1, f.SeekFile(m, file, -3, 2));
  EXPECT_EQ(3, f.ReadFile(m, file, buffer, 8));
  EXPECT_EQ('7', buffer[0]);
  // Origin 0 moves to 1, then origin 1 adds 2 to reach 3.
  EXPECT_EQ(1, f.SeekFile(m, file, 1, 0));
  EXPECT_EQ(1, f.SeekFile(m, file, 2, 1));
  EXPECT_EQ(1, f.ReadFile(m, file, buffer, 1));
  EXPECT_EQ('3', buffer[0]);
  // An unknown origin answers 0 and leaves the position at 4, just after the byte read last.
  EXPECT_EQ(0, f.SeekFile(m, file, 0, 3));  // no such origin
  EXPECT_EQ(1, f.ReadFile(m, file, buffer, 1));
  EXPECT_EQ('4', buffer[0]);
  // Closing answers 0 when it works.
  EXPECT_EQ(0, f.CloseFile(m, file));

  // A path without a leading slash fails first and is then retried with one prepended.
  ASSERT_EQ(1, f.OpenFile(m, "PX/Bulk/movie/data.bin", 0, &file));  // relative: retried from the root
  EXPECT_EQ(0, f.CloseFile(m, file));
  Host::ClearCapturedDebug();
  EXPECT_EQ(0, f.OpenFile(m, "PX/Bulk/movie/none.bin", 0, &file));
  // The failed retry is traced step by step to the debug output, and nothing reaches the client's
  // traces.
  EXPECT_EQ(
      "SI OPEN file:PX/Bulk/movie/none.bin\nFailed to open:PX/Bulk/movie/none.bin trying with prepending / \n"
      "Failed to open the file\n",
      Host::CapturedDebugText());
  EXPECT_TRUE(player.mClient.mTraces.empty());
}

TEST(FileEntries, WithoutAClientOnlyClosingWorks) {
  pxtest::WriteFile("/PX/Bulk/movie/data.bin", "abc");
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_FileAccessFncs& f = player.mTables.file;
  void* file = nullptr;
  ASSERT_EQ(1, f.OpenFile(&player.mMovie, "/PX/Bulk/movie/data.bin", 0, &file));
  // The same tables reached through a movie with no client, while the file opened above stays
  // open.
  MM_Object m{player.mCallbackTables, nullptr};
  void* other = nullptr;
  unsigned char b[4];
  // Opening, reading, sizing and seeking all answer 0 without a client.
  EXPECT_EQ(0, f.OpenFile(&m, "/PX/Bulk/movie/data.bin", 0, &other));
  EXPECT_EQ(0, f.ReadFile(&m, file, b, 1));
  EXPECT_EQ(0, f.GetFileSize(&m, file));
  EXPECT_EQ(0, f.SeekFile(&m, file, 0, 0));
  // Closing answers 0 here just as it does with a client.
  EXPECT_EQ(0, f.CloseFile(&m, file));
}
