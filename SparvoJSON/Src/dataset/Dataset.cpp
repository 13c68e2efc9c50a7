#include <SparvoJSON/Dataset.h>
#include "baseutils/FdTransfer.h"
#include "baseutils/LittleEndian.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>

#include <SparvoJSON/EFdWrapper.h>
#include "pxos/FileSystem.h"

namespace {

const char kBlobExtension[] = "dsetBin";
const char kRelinkExtension[] = "relinkBin";

using SparvoInternal::LoadLE32;
using SparvoInternal::StoreLE32;

uint32_t LowAddress(const unsigned char* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Size of a file that the loader accepts: present, not empty, and within 32 bits.
bool UsableSize(const std::string& path, uint32_t& size) {
  uint64_t full = 0;
  if (!DatasetStatSize(path, full) || full == 0 || full > 0xFFFFFFFFu) return false;
  size = static_cast<uint32_t>(full);
  return true;
}

// Reads exactly `size` bytes from the start of the file; a short file, or anything but a regular
// file at the name by now, is a failure.
bool ReadExactly(const std::string& path, unsigned char* dst, uint32_t size) {
  EFdWrapper fd(pxos::OpenRegular(path.c_str()));
  if (fd.Get() == -1) return false;
  return SparvoInternal::ReadFully(fd.Get(), dst, size) == size;
}

// Turns the list's whole words into offsets; false when a link word or the place it refers
// to would lie outside the blob (a target may sit just past the end, as an empty array does).
bool DecodeRelinkList(const unsigned char* list, uint32_t words, const unsigned char* blob, uint32_t blobSize,
                      std::vector<unsigned long>& offsets) {
  offsets.resize(words);
  for (uint32_t i = 0; i < words; ++i) {
    const uint32_t at = LoadLE32(list + 4u * i);
    if (blobSize < 4 || at > blobSize - 4) return false;
    if (LoadLE32(blob + at) > blobSize) return false;
    offsets[i] = at;
  }
  return true;
}

boost::shared_array<unsigned char> LoadBlob(const std::string& blobPath, const std::string& relinkPath) {
  uint32_t blobSize = 0;
  uint32_t relinkSize = 0;
  if (!UsableSize(blobPath, blobSize) || !UsableSize(relinkPath, relinkSize)) return {};
  if (GetFileExtension(blobPath) != kBlobExtension || GetFileExtension(relinkPath) != kRelinkExtension) return {};

  // A trailing partial word is ignored; a list without a whole word is as good as empty.
  const uint32_t words = relinkSize / 4;
  if (words == 0) return {};

  boost::shared_array<unsigned char> blob(new unsigned char[blobSize]);
  if (!ReadExactly(blobPath, blob.get(), blobSize)) return {};

  std::unique_ptr<unsigned char[]> list(new unsigned char[4ull * words]);
  if (!ReadExactly(relinkPath, list.get(), 4u * words)) return {};

  std::vector<unsigned long> offsets;
  if (!DecodeRelinkList(list.get(), words, blob.get(), blobSize, offsets)) return {};
  OffsetsToPtrs(blob.get(), offsets);
  return blob;
}

}  // namespace

void OffsetsToPtrs(unsigned char* base, const std::vector<unsigned long>& offsets) {
  const uint32_t address = LowAddress(base);
  for (unsigned long offset : offsets) {
    unsigned char* word = base + offset;
    StoreLE32(word, LoadLE32(word) + address);
  }
}

boost::shared_array<unsigned char> LoadDataset(const std::string& blobPath, const std::string& relinkPath) {
  try {
    return LoadBlob(blobPath, relinkPath);
  } catch (const std::bad_alloc&) {
    // A blob too large for memory fails like any other unusable file.
    return {};
  }
}

uint32_t DatasetLinkOffset(const unsigned char* blob, uint32_t link) { return link - LowAddress(blob); }

unsigned char* DatasetFollowLink(unsigned char* blob, const unsigned char* field) {
  return blob + DatasetLinkOffset(blob, LoadLE32(field));
}
