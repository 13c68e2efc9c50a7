// Shared-object storage through the player's data-access table and real ticks; the store's
// files and "storage.dat" are read back independently of the layer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <cstring>

#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "library/SIInterface.h"
#include "storage/PersistentStorage.h"
#include "storage/PersistentStorageHandler.h"
#include "storage/StorageTestSupport.h"

namespace {
// Each entry is {id, size, code} in the order the callback fired, and entries are compared field
// by field.
typedef std::vector<StorageResult> Results;
// These are short names for the result codes used in the expected vectors below.
const int kSizeKnown = kSIPersistentSizeKnown, kData = kSIPersistentData, kWritten = kSIPersistentWritten,
          kFailed = kSIPersistentWriteFailed;
}  // namespace

// Every entry returns 1 when it accepts a request, but nothing is reported until the next tick.
// That tick serves the queue in arrival order and reports each result through the recorded
// callback.
TEST(Storage, RequestsAreServedAtTheNextTickInArrivalOrder) {
  // Clearing the umask makes the file modes exactly what the store asks for: 0664 for blobs and
  // 0777 for namespace folders.
  umask(0);
  StorageFixture s;
  const SI_DataAccessFncs& t = s.mPlayer.mTables.data;
  MM_Object* m = &s.mPlayer.mMovie;
  const std::string blob = s.Root() + "/movies/a.swf/score";

  EXPECT_EQ(1, s.Set("movies/a.swf", "score", std::string(60, 'a'), 1));
  EXPECT_TRUE(StorageFixture::sResults.empty());
  // A finished write reports size 0, and the running total in storage.dat now holds the blob's 60
  // bytes.
  EXPECT_EQ((Results{{1, 0, kWritten}}), s.Tick());
  EXPECT_EQ(std::string(60, 'a'), pxtest::ReadFile(blob));
  EXPECT_EQ(0664u, pxtest::ModeOf(blob));
  EXPECT_EQ(0777u, pxtest::ModeOf(s.Root() + "/movies/a.swf"));
  EXPECT_EQ(60, s.TotalOnDisk());

  // Overwriting 60 bytes with 100 raises the total by 40; reads see the new blob.
  const std::string hundred(100, 'b');
  // exact has room for all 100 bytes, while shorter is one byte short and is pre-filled with 0xEE
  // so any write into it would show.
  unsigned char exact[100];
  unsigned char shorter[99];
  memset(shorter, 0xEE, sizeof shorter);
  EXPECT_EQ(1, s.Set("movies/a.swf", "score", hundred, 2));
  EXPECT_EQ(1, t.GetPersistentDataSize(m, "movies/a.swf", "score", 3));
  EXPECT_EQ(1, t.GetPersistentData(m, "movies/a.swf", "score", exact, sizeof exact, 4));
  EXPECT_EQ(1, t.GetPersistentData(m, "movies/a.swf", "score", shorter, sizeof shorter, 5));
  // The size query and both reads report the blob's 100 bytes. The 99-byte buffer is left all
  // 0xEE, so a buffer too small for the blob receives nothing even though the callback still
  // states the full size.
  EXPECT_EQ((Results{{2, 0, kWritten}, {3, 100, kSizeKnown}, {4, 100, kData}, {5, 100, kData}}), s.Tick());
  EXPECT_EQ(100, s.TotalOnDisk());
  EXPECT_EQ(hundred, std::string(reinterpret_cast<char*>(exact), sizeof exact));
  EXPECT_EQ(std::string(99, '\xEE'), std::string(reinterpret_cast<char*>(shorter), sizeof shorter));

  // Deleting lowers the total by the blob's size; deleting what is not there fails.
  EXPECT_EQ(1, s.Delete("movies/a.swf", "score", 6));
  // Both deletions are queued before either runs. The first removes the blob, so the second finds
  // nothing and reports kFailed at the tick.
  EXPECT_EQ(1, s.Delete("movies/a.swf", "score", 7));
  EXPECT_EQ(1, t.GetPersistentDataSize(m, "fresh", "none", 8));
  // A missing blob is not a failure for reads: the size query and the data read both report size
  // 0. A null buffer is accepted here because its length is 0.
  EXPECT_EQ(1, t.GetPersistentData(m, "fresh", "none", nullptr, 0, 9));
  EXPECT_EQ((Results{{6, 0, kWritten}, {7, 0, kFailed}, {8, 0, kSizeKnown}, {9, 0, kData}}), s.Tick());
  EXPECT_EQ(0, s.TotalOnDisk());
  EXPECT_FALSE(pxtest::Exists(blob));
  EXPECT_TRUE(pxtest::IsDir(s.Root() + "/fresh"));  // every request makes its namespace folder
  // Once the queue is drained, a tick reports nothing.
  EXPECT_TRUE(s.Tick().empty());
}

// The limit in slot 1 is the per-namespace quota. Trace: a500 + b400 = 900; c200 makes 1100 >
// 1000, so it fails; c100 makes exactly 1000 and is written; a501 gives 1000 - 500 + 501 = 1001
// and fails; a400 gives 900 and is written.
TEST(Storage, QuotaCountsTheWholeNamespaceLessTheBlobReplaced) {
  StorageFixture s;
  s.mPlayer.mClient.mStorageLimits[1] = 1000;
  s.Set("q", "a", std::string(500, 'a'), 1);
  s.Set("q", "b", std::string(400, 'b'), 2);
  s.Set("q", "c", std::string(200, 'c'), 3);         // 900 + 200 > 1000
  s.Set("q", "c", std::string(100, 'c'), 4);         // exactly the quota
  s.Set("q", "a", std::string(501, 'a'), 5);         // 1000 - 500 + 501
  s.Set("q", "a", std::string(400, 'a'), 6);         // shrinking fits
  s.Set("other", "new", std::string(1000, 'n'), 7);  // a new blob in an empty namespace
  EXPECT_EQ((Results{{1, 0, kWritten},
                     {2, 0, kWritten},
                     {3, 0, kFailed},
                     {4, 0, kWritten},
                     {5, 0, kFailed},
                     {6, 0, kWritten},
                     {7, 0, kWritten}}),
            s.Tick());
  EXPECT_EQ(std::string(100, 'c'), pxtest::ReadFile(s.Root() + "/q/c"));
  // storage.dat sums every namespace (q at 400 + 400 + 100, plus other at 1000, for 1900), even
  // though the quota is checked for each namespace on its own.
  EXPECT_EQ(400u + 400 + 100 + 1000, static_cast<uint64_t>(s.TotalOnDisk()));

  // Without the quota check the same write goes through.
  const unsigned char big[2000] = {};
  // Called directly with a last argument of 0, this 2000-byte blob is written even though q
  // already holds 900 against a quota of 1000.
  EXPECT_EQ(1, SIInterface::SetPersistentData(&s.mPlayer.mMovie, "q", "big", big, sizeof big, 8, 0));
  EXPECT_EQ((Results{{8, 0, kWritten}}), s.Tick());

  unsigned long max = 0;
  // The maximum reported is the quota in slot 1. With shared objects disallowed, the call still
  // returns 1 but reports 0.
  EXPECT_EQ(1, s.mPlayer.mTables.data.GetMaxPersistentStorage(&s.mPlayer.mMovie, "q", &max));
  EXPECT_EQ(1000u, max);
  s.mPlayer.mClient.mSharedObjectsAllowed = 0;
  EXPECT_EQ(1, s.mPlayer.mTables.data.GetMaxPersistentStorage(&s.mPlayer.mMovie, "q", &max));
  EXPECT_EQ(0u, max);
}

// Refused entries queue nothing; no namespace or name reaches outside the store.
TEST(Storage, EntriesRefuseWhatTheyCannotServeSafely) {
  // Each row must be refused at the entry itself by returning 0, so none of them reaches the queue
  // or the disk.
  StorageFixture s;
  const SI_DataAccessFncs& t = s.mPlayer.mTables.data;
  MM_Object* m = &s.mPlayer.mMovie;
  const unsigned char byte = 'x';
  unsigned char buffer[4];
  struct Row {
    const char* what;
    std::function<short()> call;
  };
  // The rows cover a null argument at each position, a ".." component at the start, in the middle
  // or as the name, a "." or empty name, and the running-total file's own name.
  const std::vector<Row> rows = {
      {"null namespace", [&] { return t.SetPersistentData(m, nullptr, "n", &byte, 1, 1); }},
      {"null name", [&] { return t.GetPersistentDataSize(m, "ns", nullptr, 1); }},
      {"null movie", [&] { return t.GetPersistentData(nullptr, "ns", "n", buffer, 4, 1); }},
      {"null buffer", [&] { return t.GetPersistentData(m, "ns", "n", nullptr, 4, 1); }},
      {"dot-dot namespace", [&] { return t.SetPersistentData(m, "../../../../escaped", "n", &byte, 1, 1); }},
      {"dot-dot inside", [&] { return t.SetPersistentData(m, "a/../../b", "n", &byte, 1, 1); }},
      {"dot-dot name", [&] { return t.GetPersistentDataSize(m, "ns", "..", 1); }},
      {"dot name", [&] { return t.GetPersistentData(m, "ns", ".", buffer, 4, 1); }},
      {"empty name", [&] { return t.SetPersistentData(m, "ns", "", &byte, 1, 1); }},
      {"the total file", [&] { return t.SetPersistentData(m, "/", "storage.dat", &byte, 1, 1); }},
  };
  for (const Row& r : rows) EXPECT_EQ(0, r.call()) << r.what;

  // Disallowing shared objects or hiding the interface also refuses requests at the entry, for
  // both writes and queries.
  s.mPlayer.mClient.mSharedObjectsAllowed = 0;
  EXPECT_EQ(0, s.Set("ns", "n", "x", 1));
  EXPECT_EQ(0, t.GetPersistentDataSize(m, "ns", "n", 1));
  s.mPlayer.mClient.mSharedObjectsAllowed = 1;
  s.mPlayer.mClient.mHideInterface = true;
  EXPECT_EQ(0, s.Set("ns", "n", "x", 1));
  s.mPlayer.mClient.mHideInterface = false;

  EXPECT_TRUE(s.Tick().empty());
  // Refused entries create no folders, unlike accepted requests, which create their namespace
  // folder even when they fail.
  EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/escaped"));
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/ns"));

  // A path beyond 1023 bytes is not cut short: the request fails.
  const std::string deep(1100, 'd');
  // A 1100-byte namespace is accepted at the entry but fails when served. The write reports
  // kFailed, while the size query reports its own failure code.
  EXPECT_EQ(1, s.Set(deep.c_str(), "n", "x", 2));
  EXPECT_EQ(1, t.GetPersistentDataSize(m, deep.c_str(), "n", 3));
  EXPECT_EQ((Results{{2, 0, kFailed}, {3, 0, kSIPersistentSizeFailed}}), s.Tick());
}

// Cancelling id 1 removes only request 1 queued first (ns/a), not the later request that reuses id
// 1 (ns/c). Id 99 matches nothing, and every entry call is traced.
TEST(Storage, CancelRemovesOnlyTheFirstQueuedRequestWithTheId) {
  StorageFixture s;
  s.Set("ns", "a", "first", 1);
  s.Set("ns", "b", "second", 2);
  s.Set("ns", "c", "third", 1);
  s.mPlayer.mTables.data.CancelSharedObjectRequest(&s.mPlayer.mMovie, 1);
  s.mPlayer.mTables.data.CancelSharedObjectRequest(&s.mPlayer.mMovie, 99);
  // The two requests left run in queue order: 2 first, then the second request with id 1.
  EXPECT_EQ((Results{{2, 0, kWritten}, {1, 0, kWritten}}), s.Tick());
  const std::vector<std::string> traces = {"SetPersistentData\r\n", "SetPersistentData\r\n", "SetPersistentData\r\n",
                                           "SI_CancelSharedObjectRequest\r\n", "SI_CancelSharedObjectRequest\r\n"};
  EXPECT_EQ(traces, s.mPlayer.mClient.mTraces);
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/ns/a"));
  EXPECT_EQ("third", pxtest::ReadFile(s.Root() + "/ns/c"));
}

// The player's reset serves the queue in shutting-down mode: writes and deletions are done,
// reads are dropped, nobody is told.
TEST(Storage, ResetPerformsWritesAndDropsReadsSilently) {
  StorageFixture s;
  s.Set("ns", "gone", "old", 1);
  // This tick writes "gone", so the deletion queued below has a blob to remove.
  s.Tick();
  unsigned char buffer[3];
  s.Set("ns", "kept", "written at reset", 2);
  s.Delete("ns", "gone", 3);
  s.mPlayer.mTables.data.GetPersistentDataSize(&s.mPlayer.mMovie, "ns", "kept", 4);
  s.mPlayer.mTables.data.GetPersistentData(&s.mPlayer.mMovie, "ns", "gone", buffer, 3, 5);
  // Clearing here means any callback fired during reset would show.
  StorageFixture::sResults.clear();
  s.mPlayer.mLibrary->reset();
  EXPECT_TRUE(StorageFixture::sResults.empty());
  EXPECT_EQ("written at reset", pxtest::ReadFile(s.Root() + "/ns/kept"));
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/ns/gone"));
  // Trace of the total: 3 ("old") + 16 ("written at reset") - 3 (deleted "gone") = 16.
  EXPECT_EQ(16, s.TotalOnDisk());
  EXPECT_TRUE(s.Tick().empty());
}

// Deleting everything removes every namespace and storage.dat but keeps the root folder. The next
// write therefore starts the total from 0, giving 10 rather than 60.
TEST(Storage, DeleteAllEmptiesTheStoreAndTheTotalStartsAgain) {
  StorageFixture s;
  s.Set("one", "a", std::string(30, 'a'), 1);
  s.Set("two/deep", "b", std::string(20, 'b'), 2);
  s.Tick();
  ASSERT_EQ(50, s.TotalOnDisk());
  s.mPlayer.mLibrary->deleteAllSharedObjects();
  EXPECT_TRUE(pxtest::IsDir(s.Root()));
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/one"));
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/two"));
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/storage.dat"));
  s.Set("one", "a", std::string(10, 'a'), 3);
  EXPECT_EQ((Results{{3, 0, kWritten}}), s.Tick());
  EXPECT_EQ(10, s.TotalOnDisk());
}

// A total that was there but could not be read (here a folder at its name) is left while it
// stands; once the name holds nothing, the total counted since is written as for a missing file.
TEST(Storage, AnUnreadTotalIsWrittenOnceItsNameHoldsNothing) {
  // A folder is put at storage.dat's name so the total cannot be read. While it stands, writes
  // still succeed but the folder is left in place.
  StorageFixture s;
  const std::string total = s.Root() + "/storage.dat";
  pxtest::MakeDirs(total);
  s.Set("ns", "a", std::string(30, 'a'), 1);
  EXPECT_EQ((Results{{1, 0, kWritten}}), s.Tick());
  EXPECT_TRUE(pxtest::IsDir(total));
  pxtest::RemoveAll(total);
  s.Set("ns", "b", std::string(20, 'b'), 2);
  EXPECT_EQ((Results{{2, 0, kWritten}}), s.Tick());
  // Once the folder is gone, the total counted since the start (30 + 20) is written as if the file
  // had been missing, and later writes add to it (55).
  EXPECT_EQ(50, s.TotalOnDisk());
  s.Set("ns", "c", std::string(5, 'c'), 3);
  EXPECT_EQ((Results{{3, 0, kWritten}}), s.Tick());
  EXPECT_EQ(55, s.TotalOnDisk());
}

// A write cut short (here by the file-size limit, as on a full disk) is a failure that leaves
// the previous save and the total as they were.
TEST(Storage, AFailedRewriteKeepsThePreviousSave) {
  StorageFixture s;
  s.Set("ns", "big", std::string(40, 'o'), 1);
  ASSERT_EQ((Results{{1, 0, kWritten}}), s.Tick());
  // The file size limit is the process's: only the soft one is lowered, and both it and the
  // signal are given back whatever the test's end.
  struct FileSizeLimit {
    rlimit old{};
    // Ignoring SIGXFSZ makes a write past the size limit return an error instead of ending the
    // process.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ~FileSizeLimit() {
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, oldHandler);
    }
  } restore;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &restore.old));
  // The soft limit of 50 bytes lets the 45-byte rewrite fit and cuts the 100-byte one short. The
  // hard limit is kept at its old value so that setrlimit can raise the soft limit back in the
  // destructor.
  const rlimit limit{50, restore.old.rlim_max};
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
  s.Set("ns", "big", std::string(100, 'x'), 2);
  EXPECT_EQ((Results{{2, 0, kFailed}}), s.Tick());
  // After the failed rewrite, the old 40 bytes and the total of 40 are untouched.
  EXPECT_EQ(std::string(40, 'o'), pxtest::ReadFile(s.Root() + "/ns/big"));
  EXPECT_EQ(40, s.TotalOnDisk());
  s.Set("ns", "big", std::string(45, 'n'), 3);
  EXPECT_EQ((Results{{3, 0, kWritten}}), s.Tick());
  EXPECT_EQ(std::string(45, 'n'), pxtest::ReadFile(s.Root() + "/ns/big"));
  EXPECT_EQ(45, s.TotalOnDisk());
}

// A title whose package id would lead out of the data folders, or into another package's, gets
// no store: every request fails and nothing is made.
TEST(Storage, ATitleWhosePackageIdClimbsGetsNoStore) {
  // Each climbing id gets a fresh fixture, so one case's store cannot carry over to the next.
  for (const char* id : {"../../../../Base/Tollgate", "../../../../../flags/made-by-title", ".."}) {
    SCOPED_TRACE(id);
    StorageFixture s;
    pxtest::WriteFile("/PX/Bulk/ProgramFiles/Bad/meta.inf",
                      std::string("Type=Application\nPackageID=") + id + "\nVersion=1.0\n");
    CSystemData::Instance()->SetCurrentTitlePath("/PX/Bulk/ProgramFiles/Bad/");
    // cleanup makes the handler pick the store again from the current title, so the next requests
    // see the new package id.
    s.mPlayer.Hub()->mStorageHandler->cleanup();
    s.Set("ns", "n", "x", 1);
    s.mPlayer.mTables.data.GetPersistentDataSize(&s.mPlayer.mMovie, "ns", "n", 2);
    EXPECT_EQ((Results{{1, 0, kFailed}, {2, 0, kSIPersistentSizeFailed}}), s.Tick());
    s.mPlayer.mLibrary->deleteAllSharedObjects();
    // A refused package id leaves the root path empty, and deleteAllSharedObjects then removes
    // nothing outside the store: settings.cfg survives.
    EXPECT_STREQ("", PERSISTENCE_ROOT_DIRECTORY);
    EXPECT_FALSE(pxtest::Exists("/PX/Base/Tollgate/sharedobjects"));
    EXPECT_FALSE(pxtest::Exists("/flags/made-by-title"));
    EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/1/sharedobjects"));
    EXPECT_TRUE(pxtest::Exists("/PX/Bulk/settings.cfg"));
  }
}

// A title without a package id keeps its shared objects in the player's own folder; one whose
// id is refused gets no store at all, never that folder.
TEST(Storage, AnAbsentOrEmptyPackageIdStoresInThePlayersFolderARefusedOneNowhere) {
  struct Case {
    const char* meta;  // nullptr: no meta.inf
    bool stored;
  } cases[] = {
      {nullptr, true},
      {"Type=Application\nPackageID=\nVersion=1.0\n", true},
      {"Type=Application\nVersion=1.0\n", true},
      {"Type=Application\nPackageID=../Climb\nVersion=1.0\n", false},
      {"Type=Application\nPackageID=.\nVersion=1.0\n", false},
  };
  // The triple slash comes from joining an empty package id the same way RootOf does ("/" + "" +
  // "//").
  const std::string own = "/PX/Bulk/Data/Local/1///sharedobjects";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meta != nullptr ? c.meta : "no meta.inf");
    StorageFixture s;
    // The player folder is rebuilt for each case, with a profile file that must survive whatever
    // the store does.
    pxtest::RemoveAll("/PX/Bulk/Data/Local/1");
    pxtest::WriteFile("/PX/Bulk/Data/Local/1/profile.dsc", "Name=One\n");
    pxtest::RemoveAll("/PX/Bulk/ProgramFiles/T");
    pxtest::MakeDirs("/PX/Bulk/ProgramFiles/T");
    if (c.meta != nullptr) pxtest::WriteFile("/PX/Bulk/ProgramFiles/T/meta.inf", c.meta);
    CSystemData::Instance()->SetCurrentTitlePath("/PX/Bulk/ProgramFiles/T/");
    s.mPlayer.Hub()->mStorageHandler->cleanup();
    s.Set("ns", "n", "saved", 1);
    EXPECT_EQ((Results{{1, 0, c.stored ? kWritten : kFailed}}), s.Tick());
    EXPECT_EQ(c.stored ? "saved" : "", pxtest::ReadFile(own + "/ns/n"));
    EXPECT_EQ(c.stored ? own : "", std::string(PERSISTENCE_ROOT_DIRECTORY));
    EXPECT_EQ(c.stored, pxtest::Exists("/PX/Bulk/Data/Local/1/sharedobjects"));
    EXPECT_FALSE(pxtest::Exists("/PX/Bulk/Data/Local/Climb"));
    EXPECT_EQ("Name=One\n", pxtest::ReadFile("/PX/Bulk/Data/Local/1/profile.dsc"));
  }
}

// The store is chosen at start and at cleanup only. After SelectTitle, writes still go to PKG-1
// until cleanup switches both the root and storage.dat to PKG-2.
TEST(Storage, StoreFollowsThePlayerAndTitleCurrentAfterCleanup) {
  StorageFixture s(1, "PKG-1");
  s.Set("ns", "n", "for one", 1);
  s.Tick();
  StorageFixture::SelectTitle(2, "PKG-2");
  s.Set("ns", "n", "still one", 2);
  s.Tick();
  EXPECT_EQ("still one", pxtest::ReadFile(StorageFixture::RootOf(1, "PKG-1") + "/ns/n"));
  s.mPlayer.Hub()->mStorageHandler->cleanup();
  s.Set("ns", "n", "for two", 3);
  s.Tick();
  EXPECT_EQ("for two", pxtest::ReadFile(StorageFixture::RootOf(2, "PKG-2") + "/ns/n"));
  EXPECT_EQ(StorageFixture::RootOf(2, "PKG-2"), std::string(PERSISTENCE_ROOT_DIRECTORY));
  EXPECT_EQ(StorageFixture::RootOf(2, "PKG-2") + "/storage.dat", std::string(PERSISTENCE_TOTAL_SIZE_FILE));
}

// CleanUp(-1) returns 0 and CleanUp(0) returns 1. For 11 bytes, the oldest namespace (old, 10
// bytes) is not enough, so middle/x (20) goes as well, and new (40) stays.
TEST(Storage, CleanUpRemovesLeastRecentlyUsedNamespacesUntilEnoughIsFree) {
  StorageFixture s;
  s.Set("old", "a", std::string(10, 'a'), 1);
  s.Set("middle/x", "b", std::string(20, 'b'), 2);
  s.Set("new", "c", std::string(40, 'c'), 3);
  s.Tick();
  // This sets both the access time and the modification time of a blob's host file, which fixes
  // the use order old < middle/x < new.
  auto age = [&](const std::string& blob, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, pxtest::Host(s.Root() + blob).c_str(), times, 0));
  };
  age("/old/a", 1000);
  age("/middle/x/b", 2000);
  age("/new/c", 3000);
  PersistentStorage* store = s.mPlayer.Hub()->mStorageHandler->GetPersistentStorage();
  EXPECT_EQ(0, store->CleanUp(-1));
  EXPECT_EQ(1, store->CleanUp(0));
  EXPECT_EQ(1, store->CleanUp(11));  // the oldest frees 10: one more goes
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/old"));
  EXPECT_FALSE(pxtest::Exists(s.Root() + "/middle/x"));
  // Only the namespace folder middle/x is removed; its parent middle stays.
  EXPECT_TRUE(pxtest::IsDir(s.Root() + "/middle"));
  EXPECT_EQ(std::string(40, 'c'), pxtest::ReadFile(s.Root() + "/new/c"));
  EXPECT_EQ(40, s.TotalOnDisk());
}
