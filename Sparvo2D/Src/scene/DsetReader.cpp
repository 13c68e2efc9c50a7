// Bounds-checked dataset reads and the loading of a dataset pair.
#include "scene/DsetReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/Dataset.h>
#include "pxos/FileSystem.h"

namespace {

const char kSource[] = "Sparvo2D/Src/CSceneLoaderDset";
const char kExtension[] = ".dsetBin";
const char kRelinkExtension[] = ".relinkBin";
const uint32_t kRootField = 8;

uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The offsets the relocation list names (whole words only), sorted. Only a regular file is a
// list: a device would never end.
bool ReadLinks(const std::string& path, std::vector<uint32_t>& links) {
  FILE* f = pxos::FopenRegular(path.c_str());
  if (!f) return false;
  unsigned char word[4];
  while (std::fread(word, 1, 4, f) == 4) links.push_back(LoadLE32(word));
  const bool ok = !std::ferror(f);
  std::fclose(f);
  std::sort(links.begin(), links.end());
  return ok;
}

// The live datasets by the address of their blobs. Never destroyed: an array may outlive
// the statics of this file.
struct LiveDatasets {
  std::mutex lock;
  std::map<uintptr_t, std::weak_ptr<const tDsetFile>> files;
};
LiveDatasets& Live() {
  static LiveDatasets* live = new LiveDatasets;
  return *live;
}

}  // namespace

CDsetReader::CDsetReader(const unsigned char* blob, uint32_t size, std::vector<uint32_t> links)
    : mBlob(blob), mSize(size), mLinks(std::move(links)) {}

bool CDsetReader::U16(uint32_t at, uint16_t& v) const {
  if (!mBlob || !Fits(at, 2)) return false;
  v = static_cast<uint16_t>(mBlob[at] | mBlob[at + 1] << 8);
  return true;
}

bool CDsetReader::U32(uint32_t at, uint32_t& v) const {
  if (!mBlob || !Fits(at, 4)) return false;
  v = LoadLE32(mBlob + at);
  return true;
}

bool CDsetReader::Fixed(uint32_t at, tFixed& v) const {
  uint32_t raw = 0;
  if (!U32(at, raw)) return false;
  v = tFixed::FromRaw(static_cast<int32_t>(raw));
  return true;
}

bool CDsetReader::Link(uint32_t at, uint32_t& target) const {
  uint32_t word = 0;
  if (!U32(at, word)) return false;
  // An unrelocated field holds an offset, not a link: following it would mislead.
  if (!std::binary_search(mLinks.begin(), mLinks.end(), at)) return false;
  target = DatasetLinkOffset(mBlob, word);
  return target <= mSize;
}

bool CDsetReader::Array(uint32_t at, uint32_t count, uint32_t recordSize, uint32_t& first) const {
  if (count == 0) {
    first = 0;
    return true;
  }
  if (!Link(at, first)) return false;
  const uint64_t bytes = static_cast<uint64_t>(count) * recordSize;
  return bytes <= mSize && Fits(first, static_cast<uint32_t>(bytes));
}

bool CDsetReader::String(uint32_t at, Glib::ustring& s) const {
  uint32_t target = 0;
  if (!Link(at, target) || target >= mSize) return false;
  const void* nul = std::memchr(mBlob + target, 0, mSize - target);
  if (!nul) return false;
  const char* text = reinterpret_cast<const char*>(mBlob + target);
  std::string bytes(text, static_cast<const char*>(nul) - text);
  s = Glib::ustring(std::move(bytes));
  // Names end up in ordered maps whose comparisons expect UTF-8.
  return s.validate();
}

bool LoadDsetFile(const Glib::ustring& path, tDsetFile& out) {
  out = tDsetFile();
  const Glib::ustring::size_type at = path.raw().rfind(kExtension);
  if (at == std::string::npos) {
    BaseUtils::Instance()->Assert(0, kSource, __LINE__,
                                  "CSceneLoaderDset::LoadDataset file name \"%s\" doesn't have \"%s\" extension.",
                                  path.c_str(), kExtension);
    return false;
  }
  const std::string blobPath = path.raw();
  const std::string relinkPath = blobPath.substr(0, at) + kRelinkExtension;
  const uint32_t sizeBefore = FileSize(blobPath);
  boost::shared_array<unsigned char> blob = LoadDataset(blobPath, relinkPath);
  if (!blob) return false;
  std::vector<uint32_t> links;
  // The size must be the one loaded: the reader trusts it as the blob's bound.
  const bool same = FileSize(blobPath) == sizeBefore && ReadLinks(relinkPath, links);
  CDsetReader reader(blob.get(), sizeBefore, std::move(links));
  uint32_t root = 0;
  if (!same || !reader.Link(kRootField, root) || root >= reader.size()) {
    BaseUtils::Instance()->Assert(0, kSource, __LINE__, "CSceneLoaderDset::LoadDataset dataset \"%s\" is damaged.",
                                  path.c_str());
    return false;
  }
  out.blob = blob;
  out.reader = std::move(reader);
  out.root = root;
  return true;
}

boost::shared_array<unsigned char> RegisterDsetFile(std::shared_ptr<const tDsetFile> file) {
  unsigned char* blob = file->blob.get();
  const uintptr_t key = reinterpret_cast<uintptr_t>(blob);
  {
    std::lock_guard<std::mutex> lock(Live().lock);
    Live().files[key] = file;
  }
  // The entry goes with the array's last copy, before the file and its blob are released.
  return boost::shared_array<unsigned char>(blob, [file, key](unsigned char*) {
    std::lock_guard<std::mutex> lock(Live().lock);
    Live().files.erase(key);
  });
}

std::shared_ptr<const tDsetFile> FindDsetFile(const void* place, uint32_t bytes, uint32_t& at) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(place);
  std::shared_ptr<const tDsetFile> file;
  {
    std::lock_guard<std::mutex> lock(Live().lock);
    auto it = Live().files.upper_bound(p);
    if (it == Live().files.begin()) return nullptr;
    file = (--it)->second.lock();
  }
  if (!file) return nullptr;
  const uintptr_t offset = p - reinterpret_cast<uintptr_t>(file->blob.get());
  if (offset > file->reader.size() || !file->reader.Fits(static_cast<uint32_t>(offset), bytes)) return nullptr;
  at = static_cast<uint32_t>(offset);
  return file;
}
