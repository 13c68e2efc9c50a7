// Arbitrary manifest and progress documents behind a create-your-own activity: every query
// and status change must give an answer without crashing, and the progress file written
// back stays bounded whatever the indices asked for.
#include <sys/stat.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/CyoItem.h>

namespace {
// The scratch directory made once in LLVMFuzzerInitialize; every logical path below is appended to
// it.
std::string gRoot;

void Put(const std::string& logical, const std::string& content) {
  FILE* file = fopen((gRoot + logical).c_str(), "wb");  // px-os-ok: the fuzzer's own scratch root
  if (file == nullptr) abort();
  fwrite(content.data(), 1, content.size(), file);
  fclose(file);
}

long SizeOf(const std::string& logical) {
  struct stat st;
  return stat((gRoot + logical).c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;  // px-os-ok
}

// Reads up to four bytes little-endian, advancing data and shrinking size; when fewer remain the
// high bytes stay zero, so the bytes 01 02 give 0x0201.
uint32_t Take(const uint8_t*& data, size_t& size) {
  uint32_t v = 0;
  for (unsigned i = 0; i < 4 && size > 0; ++i, ++data, --size) v |= static_cast<uint32_t>(*data) << (8 * i);
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/pxcyo.XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  gRoot = pattern;
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gRoot, ignored);
  });
  setenv("PX_DEVICE_ROOT", pattern, 1);
  for (const char* dir : {"/PX", "/PX/Bulk", "/PX/Bulk/Downloads", "/PX/Bulk/Downloads/A", "/PX/Bulk/Data",
                          "/PX/Bulk/Data/Local", "/PX/Bulk/Data/Local/0", "/PX/Bulk/Data/Local/0/PKG-A"}) {
    mkdir((gRoot + dir).c_str(), 0755);  // px-os-ok
  }
  // The manifest named here is list.json, the file each run rewrites, so every run loads the same
  // package with new contents.
  Put("/PX/Bulk/Downloads/A/meta.inf",
      "Type=\"CYODataset\"\nPackageID=\"PKG-A\"\nVersion=\"1\"\nCurriculumType=Spelling\n"
      "ManifestFile=list.json\nDeviceAccess=1\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The input splits at its first two NUL bytes into manifest, progress and index words:
  // "A\0B\0xyz" gives list "A", progress "B" and indices "xyz"; without a NUL the progress file is
  // empty and no index is asked.
  const size_t cut = input.find('\0');
  const size_t end = cut == std::string::npos ? input.size() : cut;
  // The start is clamped to the size, so a NUL as the last byte leaves no second cut.
  const size_t second = input.find('\0', end + 1 < input.size() ? end + 1 : input.size());
  Put("/PX/Bulk/Downloads/A/list.json", input.substr(0, end));
  const size_t progressEnd = second == std::string::npos ? input.size() : second;
  Put("/PX/Bulk/Data/Local/0/PKG-A/progress.json",
      end < input.size() ? input.substr(end + 1, progressEnd - end - 1) : std::string());
  const size_t rest = progressEnd < input.size() ? progressEnd + 1 : input.size();
  const uint8_t* indices = data + rest;
  size_t left = size - rest;
  {
    OZM::CCyo cyo(kPlayerID_0, Glib::ustring("Spelling"));
    // The package description written at start-up must make it load whatever the manifest and
    // progress hold.
    if (!cyo.IsLoaded()) abort();
    (void)cyo.GetID();
    (void)cyo.GetCompletionParameters();
    const unsigned long count = cyo.size();
    while (left > 0) {
      const uint32_t word = Take(indices, left);
      // A set low bit keeps a raw index up to 2^31-1; otherwise it falls within count+2, so with 5
      // items word 6 gives 3%7=3, and indices 5 and 6 lie just past the end.
      const unsigned long index = (word & 1) != 0 ? word >> 1 : (word >> 1) % (count + 2);
      (void)cyo.GetValue(index);
      (void)cyo.GetAudio(index);
      (void)cyo.GetStatus(index);
      if ((word & 2) != 0) cyo.SetStatus(index, static_cast<OZM::tCyoStatus>(word % 3));
      if (OZM::CCyoItem* item = cyo.GetItem(index)) {
        (void)item->GetValue();
        (void)item->GetStatus();
        // Each item GetItem returns is the caller's to delete.
        delete item;
      }
    }
  }
  // At most the input plus every reachable index written as null.
  if (SizeOf("/PX/Bulk/Data/Local/0/PKG-A/progress.json") > static_cast<long>(size) * 16 + 65536L * 16) abort();
  return 0;
}
