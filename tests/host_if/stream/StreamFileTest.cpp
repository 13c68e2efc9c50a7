// "file://" streams through the player's URL table and real ticks, on files of the device root.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <climits>
#include <string>

#include "DeviceRootEnvironment.h"
#include "library/SIInterface.h"
#include "stream/StreamObject.h"
#include "stream/StreamTestSupport.h"

namespace {
StreamObject* Streams(StreamPlayer& p) { return p.mPlayer.Hub()->mStreamObject; }

// The descriptor this process holds on the file at `logical` (-1 when none).
int DescriptorOf(const std::string& logical) {
  const std::string host = pxtest::Host(logical);
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = readdir(fds)) {
    char target[PATH_MAX];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    if (n > 0 && std::string(target, size_t(n)) == host) found = atoi(entry->d_name);
  }
  closedir(fds);
  return found;
}
}  // namespace

TEST(StreamFile, TenBytesInFourByteBuffersThenClosedWith200) {
  pxtest::WriteFile("/PX/Bulk/stream/ten.bin", "0123456789");
  StreamPlayer p(4);
  p.mPlayer.mClient.mURLQueryAnswer = 77;
  ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/ten.bin", 5));
  EXPECT_TRUE(p.mEvents.empty());  // everything happens in ticks
  ASSERT_TRUE(p.PumpUntilClosed(5));
  EXPECT_EQ(
      "ouddd"
      "c",
      p.Kinds(5));
  const std::vector<StreamEvent> e = p.Of(5);
  EXPECT_EQ("//PX/Bulk/stream/ten.bin", e[1].text);  // "/" + the path after the empty host
  EXPECT_EQ(77, e[1].a);
  EXPECT_EQ("0123", e[2].text);
  EXPECT_EQ("4567", e[3].text);
  EXPECT_EQ("89", e[4].text);
  EXPECT_EQ(1, e[5].a);
  EXPECT_EQ(200, e[5].b);
  for (const char* name :
       {"Content-Type", "Content-size", "Content-Encoding", "Content-Disposition", "Set-Cookie", "Transfer-Encoding",
        "x-permitted-cross-domain-policies", "permitted-cross-domain-policies"}) {
    EXPECT_EQ("(null)", p.Header(5, name)) << name;
  }
  EXPECT_EQ("10", p.Header(5, "Content-Length"));
  p.Tick();
  EXPECT_EQ(nullptr, Streams(p)->Find(5));  // unlinked after the close
}

TEST(StreamFile, RefusedOpensLeaveNothingBehind) {
  StreamPlayer p;
  EXPECT_EQ(0, p.Open("file:///PX/Bulk/missing.bin", 1));
  EXPECT_EQ(0, p.Open("gopher://host/x", 2));
  EXPECT_EQ(nullptr, Streams(p)->Find(2));
  const StreamURL url("file://x");
  FI_URLStreamInfo noScheme = url.Info();
  noScheme.mScheme = nullptr;
  EXPECT_EQ(0, p.mPlayer.mTables.url.OpenURLStream(&p.mPlayer.mMovie, &noScheme, 3));
  EXPECT_EQ(0, p.mPlayer.mTables.url.OpenURLStream(&p.mPlayer.mMovie, nullptr, 3));
  p.Tick();
  EXPECT_EQ(nullptr, Streams(p)->Find(1));
  EXPECT_TRUE(p.mEvents.empty());

  // The scheme is compared ignoring case.
  pxtest::WriteFile("/PX/Bulk/stream/a.txt", "abc");
  EXPECT_EQ(1, p.Open("FILE:///PX/Bulk/stream/a.txt", 4));
  ASSERT_TRUE(p.PumpUntilClosed(4));
  EXPECT_EQ("abc", p.Data(4));
}

// A folder is no file: it is refused at the open as a missing file is, never shown to the player.
TEST(StreamFile, AFolderIsRefusedAtTheOpen) {
  pxtest::MakeDirs("/PX/Bulk/stream/folder");
  StreamPlayer p;
  EXPECT_EQ(0, p.Open("file:///PX/Bulk/stream/folder", 1));
  p.Tick();
  EXPECT_EQ(nullptr, Streams(p)->Find(1));
  EXPECT_TRUE(p.mEvents.empty());
}

// A read that fails after the open closes the stream as failed, with status 500, instead of
// handing the player a count of -1; what was handed before stays. The stream's descriptor is
// turned into a folder's, whose reads fail (EISDIR), at the first read or after a chunk.
TEST(StreamFile, AReadErrorAfterTheOpenClosesAsFailed) {
  pxtest::WriteFile("/PX/Bulk/stream/ten.bin", "0123456789");
  pxtest::MakeDirs("/PX/Bulk/stream/folder");
  for (const bool afterAChunk : {false, true}) {
    SCOPED_TRACE(afterAChunk ? "after a chunk" : "at the first read");
    StreamPlayer p(4);
    ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/ten.bin", 1));
    if (afterAChunk) ASSERT_TRUE(p.PumpUntil([&] { return p.Data(1) == "0123"; }));
    const int fd = DescriptorOf("/PX/Bulk/stream/ten.bin");
    ASSERT_GE(fd, 0);
    const int folder = open(pxtest::Host("/PX/Bulk/stream/folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(fd, dup3(folder, fd, O_CLOEXEC));
    close(folder);
    ASSERT_TRUE(p.PumpUntilClosed(1));
    EXPECT_EQ(afterAChunk ? "oudc" : "ouc", p.Kinds(1));
    EXPECT_EQ(afterAChunk ? "0123" : "", p.Data(1));
    EXPECT_EQ(0, p.Closed(1)->a);
    EXPECT_EQ(500, p.Closed(1)->b);
  }
}

TEST(StreamFile, PlayerWithoutBufferWaitsAndCancelIsSilent) {
  pxtest::WriteFile("/PX/Bulk/stream/six.bin", "abcdef");
  StreamPlayer p(2);
  p.mDataGivesBuffer = false;
  ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/six.bin", 1));
  ASSERT_TRUE(p.PumpUntil([&] { return p.Data(1) == "ab"; }));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ("oud", p.Kinds(1));  // waiting for a buffer
  unsigned char none[1];
  FI_NetworkBufferInfo empty{none, 0, 0, 0};
  p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 1, &empty);  // no room: still waiting
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ("oud", p.Kinds(1));
  p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 1, p.BufferOf(1));
  ASSERT_TRUE(p.PumpUntil([&] { return p.Data(1) == "abcd"; }));
  p.mPlayer.mTables.url.CancelURLStream(&p.mPlayer.mMovie, 1);
  p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 1, p.BufferOf(1));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ("oudd", p.Kinds(1));
  EXPECT_EQ(nullptr, Streams(p)->Find(1));

  // An open callback without a buffer and a flag below 1 ends the stream silently.
  p.mOpenGivesBuffer = false;
  ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/six.bin", 2));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ("o", p.Kinds(2));
  EXPECT_EQ(nullptr, Streams(p)->Find(2));

  // With the flag set it waits for a buffer, then runs to its end.
  p.mOpenFlag = 1;
  ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/six.bin", 3));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ("o", p.Kinds(3));
  p.mDataGivesBuffer = true;
  p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 3, p.BufferOf(3));
  ASSERT_TRUE(p.PumpUntilClosed(3));
  EXPECT_EQ("abcdef", p.Data(3));
  EXPECT_EQ(200, p.Closed(3)->b);
}

TEST(StreamFile, EntriesWithoutAHubTraceAndFail) {
  StreamPlayer p;
  p.mPlayer.mClient.mHideInterface = true;
  MM_Object* m = &p.mPlayer.mMovie;
  const SI_URLAccessFncs& t = p.mPlayer.mTables.url;
  const StreamURL url("file://x");
  FI_URLStreamInfo info = url.Info();
  EXPECT_EQ(0, t.OpenURLStream(m, &info, 1));
  t.LoadURLStreamBuffer(m, 1, nullptr);
  t.CancelURLStream(m, 1);
  EXPECT_EQ(0, t.SeekURLStreamFLV(m, 1, 0, nullptr));
  EXPECT_EQ(0u, t.FLVGetBytesLoaded(m, 1));
  EXPECT_EQ(0, t.GetURL(m, nullptr));
  const std::vector<std::string> expected = {"SI_OpenURLStream Failed\n",   "SI_LoadURLStreamBuffer Failed\n",
                                             "SI_cancelURLStream Failed\n", "SI_SeekURLStream\r\n",
                                             "SI_FLVGetBytesLoaded\r\n",    "SI_GetURL\r\n"};
  EXPECT_EQ(expected, p.mPlayer.mClient.mTraces);
}

// The player's reset closes every open stream without a word to the player.
TEST(StreamFile, ResetClosesOpenStreamsSilently) {
  pxtest::WriteFile("/PX/Bulk/stream/r.bin", std::string(100, 'r'));
  StreamPlayer p(10);
  ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/r.bin", 1));
  ASSERT_TRUE(p.PumpUntil([&] { return !p.Data(1).empty(); }));
  const std::string before = p.Kinds(1);
  p.mPlayer.mLibrary->reset();
  EXPECT_EQ(nullptr, Streams(p)->Find(1));
  for (int i = 0; i < 5; ++i) p.Tick();
  EXPECT_EQ(before, p.Kinds(1));
}

// A buffer given before the open callback skips neither the open nor the final URL.
TEST(StreamFile, BufferBeforeTheOpenSkipsNothing) {
  pxtest::WriteFile("/PX/Bulk/stream/early.bin", "abcdef");
  StreamPlayer p(4);
  ASSERT_EQ(1, p.Open("file:///PX/Bulk/stream/early.bin", 1));
  p.mPlayer.mTables.url.LoadURLStreamBuffer(&p.mPlayer.mMovie, 1, p.BufferOf(1));
  ASSERT_TRUE(p.PumpUntilClosed(1));
  EXPECT_EQ("ouddc", p.Kinds(1));
  EXPECT_EQ("abcdef", p.Data(1));
}
