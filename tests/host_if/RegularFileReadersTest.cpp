// The player's readers of files a title or a download may deliver, against what the file system
// can put at the name: only a regular file is read (as before); a FIFO, a link to /dev/zero or a
// folder fails at once as the reader fails for a file it cannot open, and is left where it was.
// Sizes past 2 GiB are told whole.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <functional>
#include <string>

#include "../common/BoundedChild.h"
#include "../common/FileKinds.h"
#include "DeviceRootEnvironment.h"
#include "TestPlayer.h"
#include "storage/StorageTestSupport.h"
#include "stream/StreamTestSupport.h"
#include "text/FontFreeType.h"
#include "text/KobiFontMap.h"

namespace {

enum Answer { kRead = 0, kRefused = 1, kOther = 2 };

Answer Of(bool read, bool refused) { return read ? kRead : refused ? kRefused : kOther; }

const std::string kName = "/PX/Bulk/movie/entry";
const std::string kContent = "0123456789";
const std::string kNameSpace = "ns";

// Opens with the player's file entries and reads to the end in pieces of 4.
Answer FileEntries() {
  TestPlayer player;
  if (!player.Start()) return kOther;
  const SI_FileAccessFncs& f = player.mTables.file;
  MM_Object* m = &player.mMovie;
  void* file = nullptr;
  if (f.OpenFile(m, kName.c_str(), 0, &file) != 1) return Of(false, file == nullptr);
  std::string read;
  unsigned char piece[4];
  for (long n; (n = f.ReadFile(m, file, piece, sizeof piece)) > 0;) read.append(reinterpret_cast<char*>(piece), n);
  const long size = f.GetFileSize(m, file);
  f.CloseFile(m, file);
  return Of(read == kContent && size == 10, false);
}

Answer FileStream() {
  StreamPlayer p(4);
  if (p.Open("file://" + kName, 1) != 1) return Of(false, p.mEvents.empty());
  if (!p.PumpUntilClosed(1)) return kOther;
  return Of(p.Data(1) == kContent && p.Header(1, "Content-Length") == "10" && p.Closed(1)->b == 200, false);
}

// A blob of the kind is asked for its size and its data, with a buffer of its size and one of
// none (a FIFO has the size 0: that read would open it): a blob answers each, anything else fails
// each (a size query that failed, reads that failed) without blocking the tick.
Answer Blob(StorageFixture& s) {
  unsigned char buffer[10] = {};
  unsigned char none[1] = {};
  MM_Object* m = &s.mPlayer.mMovie;
  s.mPlayer.mTables.data.GetPersistentDataSize(m, kNameSpace.c_str(), "blob", 1);
  s.mPlayer.mTables.data.GetPersistentData(m, kNameSpace.c_str(), "blob", buffer, sizeof buffer, 2);
  s.mPlayer.mTables.data.GetPersistentData(m, kNameSpace.c_str(), "blob", none, 0, 3);
  const std::vector<StorageResult> results = s.Tick();
  typedef std::vector<StorageResult> Results;
  const bool read =
      results == Results{{1, 10, kSIPersistentSizeKnown}, {2, 10, kSIPersistentData}, {3, 10, kSIPersistentData}} &&
      std::string(reinterpret_cast<char*>(buffer), sizeof buffer) == kContent;
  const bool refused =
      results ==
      Results{{1, 0, kSIPersistentSizeFailed}, {2, 0, kSIPersistentReadFailed}, {3, 0, kSIPersistentReadFailed}};
  return Of(read, refused);
}

// A save with "storage.dat" of the kind: the blob is written; a total of 10 on file becomes
// 13, anything else there is left alone.
Answer SaveBesideTotal(StorageFixture& s, pxtest::FileKind kind) {
  pxtest::RemoveAll(s.Root() + "/" + kNameSpace + "/saved");  // a new blob: the total grows by 3
  s.Set(kNameSpace.c_str(), "saved", "abc", 3);
  const bool written = s.Tick() == std::vector<StorageResult>{{3, 0, kSIPersistentWritten}} &&
                       pxtest::ReadFile(s.Root() + "/" + kNameSpace + "/saved") == "abc";
  if (!written) return kOther;
  // Only a regular total is read back: the test's own read of a FIFO would block.
  if (kind == pxtest::FileKind::kRegular) return Of(s.TotalOnDisk() == 13, false);
  return Of(false, pxtest::StillKind(s.Root() + "/storage.dat", kind));
}

struct Reader {
  const char* name;
  std::function<std::string()> path;  // where the kind is put (a store's path needs the store)
  std::string content;
  std::function<Answer(pxtest::FileKind)> read;
};

std::string StoreRoot() { return StorageFixture::RootOf(1, "PKG-1"); }

// A face opens, and the font map finds its family name, only in a regular file.
Answer Font(const std::string& path) {
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(path.c_str()));
  const bool named = !KobiFontMap::getFontNameFromFile(path).empty();
  const Answer answer = Of(font != nullptr && named, font == nullptr && !named);
  delete font;
  return answer;
}

}  // namespace

TEST(RegularFileReaders, OnlyARegularFileIsReadAndNothingElseBlocks) {
  const std::string font = pxtest::ReadFile("/PX/Base/Fonts/PXCurry.ttf");  // the device image's
  ASSERT_FALSE(font.empty());
  const Reader readers[] = {
      {"SI_OpenFile and SI_ReadFile", [] { return kName; }, kContent, [](pxtest::FileKind) { return FileEntries(); }},
      {"file:// stream", [] { return kName; }, kContent, [](pxtest::FileKind) { return FileStream(); }},
      {"shared-object blob", [] { return StoreRoot() + "/" + kNameSpace + "/blob"; }, kContent,
       [](pxtest::FileKind) {
         StorageFixture s;
         return Blob(s);
       }},
      {"storage.dat", [] { return StoreRoot() + "/storage.dat"; }, std::string("\x0a\0\0\0", 4),
       [](pxtest::FileKind kind) {
         StorageFixture s;
         return SaveBesideTotal(s, kind);
       }},
      {"font face and name", [] { return kName + ".ttf"; }, font,
       [](pxtest::FileKind) { return Font(kName + ".ttf"); }},
  };
  for (const Reader& reader : readers) {
    for (pxtest::FileKind kind : pxtest::kFileKinds) {
      SCOPED_TRACE(std::string(reader.name) + " on a " + pxtest::NameOf(kind));
      const std::string path = reader.path();
      ASSERT_TRUE(pxtest::PlaceKind(path, kind, reader.content));
      EXPECT_EQ(kind == pxtest::FileKind::kRegular ? kRead : kRefused,
                pxtest::InBoundedChild([&] { return reader.read(kind); }));
      EXPECT_TRUE(pxtest::StillKind(path, kind));
    }
  }
}

namespace {

// What a reader handed over, read in pieces of 4096 with `between` called after the first one,
// and the length a stream announced.
struct ReadToEnd {
  std::string data;
  std::string length;
};

ReadToEnd ByFileEntries(const std::string& path, const std::function<void()>& between) {
  TestPlayer player;
  void* file = nullptr;
  if (!player.Start() || player.mTables.file.OpenFile(&player.mMovie, path.c_str(), 0, &file) != 1) return {};
  ReadToEnd got;
  unsigned char piece[4096];
  for (long n; (n = player.mTables.file.ReadFile(&player.mMovie, file, piece, sizeof piece)) > 0;) {
    got.data.append(reinterpret_cast<char*>(piece), static_cast<size_t>(n));
    if (got.data.size() == static_cast<size_t>(n)) between();
  }
  player.mTables.file.CloseFile(&player.mMovie, file);
  return got;
}

ReadToEnd ByFileStream(const std::string& path, const std::function<void()>& between) {
  StreamPlayer p(4096);
  ReadToEnd got;
  p.mOnData = [&](unsigned short, const unsigned char* data, size_t n) {
    got.data.append(reinterpret_cast<const char*>(data), n);
    if (got.data.size() == n) between();
  };
  if (p.Open("file://" + path, 1) != 1 || !p.PumpUntilClosed(1) || p.Closed(1)->b != 200) return {};
  got.length = p.Header(1, "Content-Length");
  return got;
}

}  // namespace

// A file that grows while it is read is read to its end, and so is a kernel file whose size
// tells nothing; a stream still announces the size the open found.
TEST(RegularFileReaders, ReadersReadToTheEndOfTheFile) {
  const struct {
    const char* name;
    ReadToEnd (*read)(const std::string&, const std::function<void()>&);
    const char* grownLength;
    const char* kernelLength;
  } readers[] = {
      {"SI_OpenFile and SI_ReadFile", ByFileEntries, "", ""},
      {"file:// stream", ByFileStream, "10000", "0"},
  };
  std::string first, rest;
  for (int i = 0; i < 10000; ++i) first += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 18000; ++i) rest += static_cast<char>('0' + i % 10);
  const std::string kernelFile = "/PX/Bulk/movie/status";
  pxtest::RemoveAll(kernelFile);
  pxtest::MakeDirs("/PX/Bulk/movie");
  ASSERT_EQ(0, symlink("/proc/self/status", pxtest::Host(kernelFile).c_str()));
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.name);
    pxtest::RemoveAll(kName);
    pxtest::WriteFile(kName, first);
    const ReadToEnd grown = reader.read(kName, [&] {
      std::FILE* f = std::fopen(pxtest::Host(kName).c_str(), "ab");
      ASSERT_NE(nullptr, f);
      EXPECT_EQ(rest.size(), std::fwrite(rest.data(), 1, rest.size(), f));
      std::fclose(f);
    });
    EXPECT_EQ(28000u, grown.data.size());
    EXPECT_TRUE(grown.data == first + rest);
    EXPECT_EQ(reader.grownLength, grown.length);

    const ReadToEnd kernel = reader.read(kernelFile, [] {});
    EXPECT_EQ(0u, kernel.data.rfind("Name:", 0)) << kernel.data.substr(0, 80);
    EXPECT_NE(std::string::npos, kernel.data.find("\nPid:"));
    EXPECT_EQ(reader.kernelLength, kernel.length);
  }
}

// Sizes of 2 GiB and more are told whole (sparse files: no disk is used); a folder has no size.
TEST(RegularFileReaders, LargeSizesAreToldWholeAndAFolderHasNone) {
  for (const long long size : {3LL << 30, 4LL << 30}) {
    SCOPED_TRACE(size);
    pxtest::WriteFile(kName, "");
    ASSERT_EQ(0, truncate(pxtest::Host(kName).c_str(), size));

    StreamPlayer p(4);
    ASSERT_EQ(1, p.Open("file://" + kName, 1));
    ASSERT_TRUE(p.PumpUntil([&] { return !p.Data(1).empty(); }));
    EXPECT_EQ(std::to_string(size), p.Header(1, "Content-Length"));
    p.mPlayer.mTables.url.CancelURLStream(&p.mPlayer.mMovie, 1);

    TestPlayer player;
    ASSERT_TRUE(player.Start());
    void* file = nullptr;
    ASSERT_EQ(1, player.mTables.file.OpenFile(&player.mMovie, kName.c_str(), 0, &file));
    EXPECT_EQ(size, player.mTables.file.GetFileSize(&player.mMovie, file));
    player.mTables.file.CloseFile(&player.mMovie, file);
  }

  // A stream the player did not open through the entry: a folder still has no size.
  pxtest::RemoveAll(kName);
  pxtest::MakeDirs(kName);
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  FILE* folder = fopen(pxtest::Host(kName).c_str(), "rb");
  ASSERT_NE(nullptr, folder);
  EXPECT_EQ(0, player.mTables.file.GetFileSize(&player.mMovie, folder));
  unsigned char byte;
  EXPECT_EQ(0, player.mTables.file.ReadFile(&player.mMovie, folder, &byte, 1));
  fclose(folder);
}
