// The atomic-file contract: the target always holds the old or the new content.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"

using namespace Plovix::Tessel;

namespace {
// A device-root path; NoShadowLeft looks in the host folder that pxtest::Host maps /PX/Bulk to.
const char* kTarget = "/PX/Bulk/atomic-test.txt";

// Returns -2 when the open fails, otherwise fcloseAtomic's result, which is 0 on success. The
// fwrite result is not checked, as these tests judge a write by its close.
int WriteAtomic(const char* path, const std::string& content) {
  FILE* f = fopenAtomic(path, "w");
  if (f == nullptr) return -2;
  fwrite(content.data(), 1, content.size(), f);
  return fcloseAtomic(f);
}

// Any name in the folder containing "atomic-test.txt." counts as a leftover temporary file beside
// the target.
bool NoShadowLeft() {
  for (auto& e : std::filesystem::directory_iterator(pxtest::Host("/PX/Bulk")))
    if (e.path().string().find("atomic-test.txt.") != std::string::npos) return false;
  return true;
}
}  // namespace

// Even flushed bytes do not reach the target; only fcloseAtomic replaces it, and it leaves no
// temporary file.
TEST(AtomicFile, ReplacesWholeFileOnlyAtClose) {
  pxtest::WriteFile(kTarget, "old content");
  FILE* f = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, f);
  fputs("new", f);
  fflush(f);
  EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
  EXPECT_EQ(0, fcloseAtomic(f));
  EXPECT_EQ("new", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, InjectedFaultsLeaveOldContent) {
  // Each fault, whether in the flush, the sync or the rename, makes the close fail, keeps the old
  // content and removes the temporary file.
  for (auto fault : {Host::AtomicFault::Flush, Host::AtomicFault::Sync, Host::AtomicFault::Rename}) {
    pxtest::WriteFile(kTarget, "old content");
    Host::InjectAtomicFault(fault);
    EXPECT_NE(0, WriteAtomic(kTarget, "a much longer new content"));
    EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
    EXPECT_TRUE(NoShadowLeft());
  }
  // The fault is one-shot.
  EXPECT_EQ(0, WriteAtomic(kTarget, "next"));
  EXPECT_EQ("next", pxtest::ReadFile(kTarget));
}

// The stream's error flag alone makes the close fail, though "partial" was written without error.
TEST(AtomicFile, StreamErrorFlagFailsTheClose) {
  pxtest::WriteFile(kTarget, "old content");
  FILE* f = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, f);
  fputs("partial", f);
  fgetc(f);  // reading a write-only stream sets its error flag
  ASSERT_TRUE(ferror(f));
  EXPECT_NE(0, fcloseAtomic(f));
  EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}

// fopenAtomic gives null for a missing folder, a null path, a read mode and a folder as the
// target. fcloseAtomic fails on null and on any stream fopenAtomic did not open.
TEST(AtomicFile, MissingFolderAndBadArgumentsGiveNull) {
  EXPECT_EQ(nullptr, fopenAtomic("/PX/Bulk/no-such-folder/file.txt", "w"));
  EXPECT_EQ(nullptr, fopenAtomic(nullptr, "w"));
  EXPECT_EQ(nullptr, fopenAtomic(kTarget, "r"));
  EXPECT_EQ(nullptr, fopenAtomic("/PX/Bulk", "w"));  // a folder is not replaced
  EXPECT_NE(0, fcloseAtomic(nullptr));
  EXPECT_NE(0, fcloseAtomic(stderr));  // not an atomic stream
}

// fabortAllAtomic drops every open atomic stream. An existing target keeps its content, and a
// target that did not exist is never created.
TEST(AtomicFile, AbortAllLeavesFilesUntouched) {
  pxtest::WriteFile(kTarget, "old content");
  FILE* a = fopenAtomic(kTarget, "w");
  FILE* b = fopenAtomic("/PX/Bulk/other.txt", "w");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  fputs("x", a);
  EXPECT_EQ(2, Host::OpenAtomicCount());
  fabortAllAtomic();
  EXPECT_EQ(0, Host::OpenAtomicCount());
  EXPECT_EQ("old content", pxtest::ReadFile(kTarget));
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/other.txt"));
  EXPECT_TRUE(NoShadowLeft());
}

TEST(AtomicFile, TwoWritesOfOneFileAtOnceNeverMix) {
  // Two writers of one file (two processes, say) each replace it whole; neither writes into
  // the other's new file.
  pxtest::WriteFile(kTarget, "old content");
  FILE* first = fopenAtomic(kTarget, "w");
  FILE* second = fopenAtomic(kTarget, "w");
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  fputs("the first writer's long text", first);
  fputs("SECOND", second);
  // Each close replaces the file whole, so whichever writer closes last decides the content.
  EXPECT_EQ(0, fcloseAtomic(first));
  EXPECT_EQ("the first writer's long text", pxtest::ReadFile(kTarget));
  EXPECT_EQ(0, fcloseAtomic(second));
  EXPECT_EQ("SECOND", pxtest::ReadFile(kTarget));
  EXPECT_TRUE(NoShadowLeft());
}
