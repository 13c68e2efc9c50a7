// Bounds-checked reads of dataset records. Every field, link, array and string is checked
// against the loaded blob before it is used, so a damaged dataset fails its load instead of
// being read outside the blob. Links are followed with the data library's rule for 32-bit
// link words (DatasetLinkOffset), and only where the relocation list names the field.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glibmm/ustring.h>
#include <boost/shared_array.hpp>

#include <Sparvo2D/Fixed.h>

class CDsetReader {
 public:
  CDsetReader() = default;  // empty: every read fails
  // `links`: the relocated field offsets, sorted.
  CDsetReader(const unsigned char* blob, uint32_t size, std::vector<uint32_t> links);

  uint32_t size() const { return mSize; }
  bool U16(uint32_t at, uint16_t& v) const;
  bool U32(uint32_t at, uint32_t& v) const;
  bool Fixed(uint32_t at, tFixed& v) const;
  // The blob offset that the link stored at `at` refers to.
  bool Link(uint32_t at, uint32_t& target) const;
  // `count` records of `recordSize` bytes at the link stored at `at`; an empty array needs
  // no link.
  bool Array(uint32_t at, uint32_t count, uint32_t recordSize, uint32_t& first) const;
  // The NUL-terminated UTF-8 string at the link stored at `at`.
  bool String(uint32_t at, Glib::ustring& s) const;
  // Whether `bytes` bytes at `at` lie inside the blob.
  bool Fits(uint32_t at, uint32_t bytes) const { return at <= mSize && bytes <= mSize - at; }

 private:
  const unsigned char* mBlob = nullptr;
  uint32_t mSize = 0;
  std::vector<uint32_t> mLinks;
};

// A loaded dataset: the blob, its reader and the root record's offset.
struct tDsetFile {
  boost::shared_array<unsigned char> blob;
  CDsetReader reader;
  uint32_t root = 0;
};

// Loads the pair of a ".dsetBin" path as CSceneLoaderDset::LoadDset does; false when the path
// lacks the extension (reported), the pair is refused by the data library, or the blob's
// header is damaged (reported).
bool LoadDsetFile(const Glib::ustring& path, tDsetFile& out);

// Makes a loaded dataset live: the array returned shares the blob and keeps the file, and
// the dataset is found by address until the last copy of that array is released.
boost::shared_array<unsigned char> RegisterDsetFile(std::shared_ptr<const tDsetFile> file);
// The live dataset whose blob holds `bytes` bytes at `place`, with the offset of `place` in
// it; null when no live dataset does.
std::shared_ptr<const tDsetFile> FindDsetFile(const void* place, uint32_t bytes, uint32_t& at);
