// Fuzzes the key=value reader and writer. The input is a file's content, optionally
// followed by a 0x00 byte, a key, 0x00 and a value to set. Checks that:
// - a file rewritten once is stable: writing what was read back gives the same bytes
//   (when every written line fits the reader's 255 characters and no mark leads the file);
// - a key and value the setter accepts read back as stored (bare values lose outer blanks);
// - no table passes the class's memory bound (lowered in the fuzz build to what these inputs
//   reach), and a file refused for it is never rewritten;
// - a key set and written by another object in between is kept by the next object's write.
#include <sys/stat.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <SparvoJSON/FileIO.h>
#include <SparvoJSON/TesselInterface.h>
#include "pxos/DeviceRoot.h"

namespace {
const char* kPath = "/fuzz/kv.cfg";
std::string gRoot;

void RemoveRoot() { std::filesystem::remove_all(gRoot); }

std::string ReadAll(const char* logical) {
  std::string out;
  FILE* f = fopen(pxos::HostPath(logical).c_str(), "rb");  // px-os-ok: test harness
  if (f == nullptr) return out;
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof(block), f)) > 0) out.append(block, got);
  fclose(f);
  return out;
}

void WriteAll(const char* logical, const std::string& content) {
  FILE* f = fopen(pxos::HostPath(logical).c_str(), "wb");  // px-os-ok: test harness
  if (f == nullptr) abort();
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

bool LinesFit(const std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    if (end - start > 255) return false;
    start = end + 1;
  }
  return true;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Forces a rewrite of the whole table.
// Forces a rewrite through a scratch key; a file that holds that key itself loses entries to
// it, so the comparisons below leave such files out.
const char kScratchKey[] = "\x01";
bool Rewrite(CFileIO& file) { return file.SetStr(kScratchKey, "") && file.RmKey(kScratchKey) && file.Write(); }

// A key=value file that tells what its table takes, as the class counts it.
struct Probe : CFileIO {
  bool WithinBound() const { return TableBytes() <= kMaxTableBytes; }
  // Room for a scratch key or another writer's (some 250 bytes each as the class counts them),
  // with a wide margin: closer to the bound a setter or a merge may refuse them, as it must.
  bool HasRoom() const { return TableBytes() + 4096 <= kMaxTableBytes; }
};

void Exercise(Probe& f) {
  if (!f.WithinBound()) abort();
  char** keys = nullptr;
  unsigned int n = f.Keys(keys);
  for (unsigned int i = 0; i < n; ++i) {
    f.GetUInt(keys[i]);
    unsigned int* numbers = nullptr;
    f.GetUIntList(keys[i], numbers);
    CTesselInterface::Free(numbers);
    char** items = nullptr;
    unsigned int m = f.GetStrList(keys[i], items);
    for (unsigned int j = 0; j < m; ++j) CTesselInterface::Free(items[j]);
    CTesselInterface::Free(items);
  }
  CTesselInterface::Free(keys);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory file system when there is one: every rewrite syncs.
  struct stat st;
  char pattern[32];
  snprintf(pattern, sizeof(pattern), "%s/pxf.XXXXXX", stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp");
  if (mkdtemp(pattern) == nullptr) abort();
  setenv("PX_DEVICE_ROOT", pattern, 1);
  gRoot = pattern;
  atexit(RemoveRoot);
  mkdir((std::string(pattern) + "/fuzz").c_str(), 0700);
  setenv("PX_DEBUG_QUIET", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string content = input;
  std::string key, value;
  bool haveSet = false;
  size_t split = input.find('\0');
  if (split != std::string::npos) {
    content = input.substr(0, split);
    size_t second = input.find('\0', split + 1);
    if (second != std::string::npos) {
      key = input.substr(split + 1, second - split - 1);
      value = input.substr(second + 1);
      haveSet = value.find('\0') == std::string::npos;
    }
  }
  WriteAll(kPath, content);

  Probe first;
  const bool read = first.Open(kPath);
  Exercise(first);
  if (!read) {
    if (Rewrite(first) || ReadAll(kPath) != content) abort();  // refused, so left as it is
    return 0;
  }
  if (!first.HasRoom()) return 0;  // no room for the scratch key: nothing to compare
  if (!Rewrite(first)) abort();
  std::string once = ReadAll(kPath);
  Probe second;
  second.Open(kPath);
  if (!Rewrite(second)) abort();
  const bool comparable = LinesFit(once) && content.find(kScratchKey) == std::string::npos;
  if (comparable && ReadAll(kPath) != once) abort();

  if (haveSet && comparable) {
    tFileIOEntry const* entry = second.FindKey(key.c_str());
    bool bare = entry == nullptr || (entry->quoted == 0 && entry->list == 0);
    if (second.SetStr(key.c_str(), value.c_str())) {
      if (!second.Write() || !second.WithinBound()) abort();
      CFileIO third;
      third.Open(kPath);
      const char* got = third.GetStr(key.c_str());
      std::string expected = bare ? Trimmed(value) : value;
      if (got == nullptr || expected != got) abort();
    }
  }

  // Two writers: one sets the key, another sets a key of its own in between; both are kept.
  const char kOtherKey[] = "\x02";
  if (haveSet && comparable && key != kOtherKey && content.find(kOtherKey) == std::string::npos) {
    Probe mine;
    mine.Open(kPath);
    CFileIO other;
    other.Open(kPath);
    if (mine.SetStr(key.c_str(), value.c_str()) && mine.HasRoom()) {
      if (!other.SetStr(kOtherKey, "other") || !other.Write() || !mine.Write()) abort();
      CFileIO fourth;
      fourth.Open(kPath);
      const char* got = fourth.GetStr(key.c_str());
      const char* kept = fourth.GetStr(kOtherKey);
      if (got == nullptr || kept == nullptr || strcmp(kept, "other") != 0) abort();
      if (mine.GetStr(kOtherKey) != nullptr) abort();  // its own table stays as it read and set it
    }
  }
  return 0;
}
