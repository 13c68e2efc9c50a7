// Packed record fields: one buffer, each field at the sum of the sizes before it.
#include <SparvoJSON/LogDataPack.h>

#include <cstdlib>
#include <cstring>

namespace {
// The count is widened to size_t before multiplying, so a large field count cannot wrap in 32
// bits.
void* AllocateWords(uint32_t count) { return malloc(static_cast<size_t>(count) * sizeof(uint32_t)); }
}  // namespace

// Because this is noexcept, a failed malloc makes new return null without running the constructor,
// which is why CLogData::Pack checks the result before using it.
void* CLogDataPack::operator new(size_t size) noexcept { return malloc(size); }

void CLogDataPack::operator delete(void* p) noexcept { free(p); }

// Sizes {10, 0, 4} give fields of 10, 1 and 4 bytes at offsets 0, 10 and 11, with 15 zeroed bytes
// in all. If any allocation fails, mFieldCount stays 0, and CLogData::Pack takes that as failure.
CLogDataPack::CLogDataPack(unsigned long count, unsigned long const* sizes)
    : mData(nullptr), mSize(0), mFieldSizes(nullptr), mFieldOffsets(nullptr), mFieldCount(0) {
  static const unsigned long kOneByte = 1;
  // An empty request still yields one one-byte field, so a successful pack never has a zero-length
  // buffer.
  if (count == 0 || sizes == nullptr) {
    count = 1;
    sizes = &kOneByte;
  }
  // Every field takes at least one byte, so no more fields than bytes fit in a pack.
  if (count > kMaxSize) count = kMaxSize;
  uint32_t fields = static_cast<uint32_t>(count);
  mFieldSizes = static_cast<uint32_t*>(AllocateWords(fields));
  mFieldOffsets = static_cast<uint32_t*>(AllocateWords(fields));
  if (mFieldSizes == nullptr || mFieldOffsets == nullptr) {
    Release();
    return;
  }
  uint32_t total = 0;
  for (uint32_t i = 0; i < fields; ++i) {
    // Leave one byte for each later field so the whole pack stays within the cap.
    unsigned long room = kMaxSize - total - (fields - i - 1);
    unsigned long size = sizes[i] == 0 ? 1 : sizes[i];
    if (size > room) size = room;
    mFieldOffsets[i] = total;
    mFieldSizes[i] = static_cast<uint32_t>(size);
    total += static_cast<uint32_t>(size);
  }
  // The buffer is zeroed, so a field that is never set reads as 0 or as an empty string.
  mData = static_cast<unsigned char*>(calloc(total, 1));
  if (mData == nullptr) {
    Release();
    return;
  }
  mSize = total;
  mFieldCount = fields;
}

CLogDataPack::CLogDataPack(const CLogDataPack& other)
    : mData(nullptr), mSize(0), mFieldSizes(nullptr), mFieldOffsets(nullptr), mFieldCount(0) {
  CopyFrom(other);
}

CLogDataPack& CLogDataPack::operator=(const CLogDataPack& other) {
  if (this != &other) {
    Release();
    CopyFrom(other);
  }
  return *this;
}

CLogDataPack::~CLogDataPack() { Release(); }

// This expects the object to hold nothing, which both callers arrange first. On any allocation
// failure it stays empty.
void CLogDataPack::CopyFrom(const CLogDataPack& other) {
  if (other.mFieldCount == 0) return;
  mData = static_cast<unsigned char*>(malloc(other.mSize));
  mFieldSizes = static_cast<uint32_t*>(AllocateWords(other.mFieldCount));
  mFieldOffsets = static_cast<uint32_t*>(AllocateWords(other.mFieldCount));
  if (mData == nullptr || mFieldSizes == nullptr || mFieldOffsets == nullptr) {
    Release();
    return;
  }
  memcpy(mData, other.mData, other.mSize);
  memcpy(mFieldSizes, other.mFieldSizes, other.mFieldCount * sizeof(uint32_t));
  memcpy(mFieldOffsets, other.mFieldOffsets, other.mFieldCount * sizeof(uint32_t));
  mSize = other.mSize;
  mFieldCount = other.mFieldCount;
}

void CLogDataPack::Release() {
  free(mData);
  free(mFieldSizes);
  free(mFieldOffsets);
  mData = nullptr;
  mFieldSizes = nullptr;
  mFieldOffsets = nullptr;
  mSize = 0;
  mFieldCount = 0;
}

// A length of 0 means text: the value is measured up to its terminator and stored with it. With 5
// bytes of room, "abcdefg" is stored as "abcd" plus the zero byte.
void CLogDataPack::SetField(unsigned long index, void const* bytes, unsigned long length) {
  if (bytes == nullptr || index >= mFieldCount) return;
  const uint32_t field = static_cast<uint32_t>(index);
  const uint32_t oldSize = mFieldSizes[field];
  unsigned char const* source = static_cast<unsigned char const*>(bytes);
  // The field may grow only as far as the cap allows; a longer value is cut. A value taken
  // from this pack itself is read no further than the pack's end.
  const bool inside = source >= mData && source < mData + mSize;
  // Room is the cap minus the other fields' bytes, so this field's old size counts as free.
  unsigned long room = kMaxSize - (mSize - oldSize);
  const unsigned long readable = inside ? static_cast<unsigned long>(mData + mSize - source) : room;
  const bool text = length == 0;
  if (text) length = strnlen(reinterpret_cast<char const*>(source), readable < room ? readable : room) + 1;
  if (length > room) length = room;
  const uint32_t newSize = static_cast<uint32_t>(length);
  const uint32_t valueBytes = text ? newSize - 1 : (length > readable ? static_cast<uint32_t>(readable) : newSize);

  // Keep the value apart while the buffer is rebuilt.
  unsigned char* kept = nullptr;
  // Rebuilding frees mData, so a value read from the pack itself is copied out first. When the
  // size is unchanged, memmove handles the overlap in place.
  if (inside && newSize != oldSize) {
    kept = static_cast<unsigned char*>(malloc(valueBytes + 1));
    if (kept == nullptr) return;
    memcpy(kept, source, valueBytes);
    source = kept;
  }

  if (newSize != oldSize) {
    const uint32_t offset = mFieldOffsets[field];
    const uint32_t tail = mSize - offset - oldSize;
    const uint32_t newTotal = mSize - oldSize + newSize;
    unsigned char* grown = static_cast<unsigned char*>(malloc(newTotal));
    // On failure the pack is left exactly as it was.
    if (grown == nullptr) {
      free(kept);
      return;
    }
    memcpy(grown, mData, offset);
    memcpy(grown + offset + newSize, mData + offset + oldSize, tail);
    free(mData);
    mData = grown;
    mSize = newTotal;
    mFieldSizes[field] = newSize;
    // Later offsets shift by the size change, which keeps each field at the sum of the sizes
    // before it.
    for (uint32_t i = field + 1; i < mFieldCount; ++i) mFieldOffsets[i] = mFieldOffsets[i - 1] + mFieldSizes[i - 1];
  }

  unsigned char* target = mData + mFieldOffsets[field];
  memmove(target, source, valueBytes);
  // The rest of the field is padded with zeros; for text this writes the terminator.
  if (valueBytes < newSize) memset(target + valueBytes, 0, newSize - valueBytes);
  free(kept);
}

// An index out of range, or a pack whose construction failed, gives null.
unsigned char* CLogDataPack::GetField(unsigned long index) {
  return index < mFieldCount ? mData + mFieldOffsets[index] : nullptr;
}

unsigned char const* CLogDataPack::GetField(unsigned long index) const {
  return index < mFieldCount ? mData + mFieldOffsets[index] : nullptr;
}

uint32_t CLogDataPack::GetFieldSize(unsigned long index) const { return index < mFieldCount ? mFieldSizes[index] : 0; }
