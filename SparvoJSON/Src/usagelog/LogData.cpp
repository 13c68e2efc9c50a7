// Record base: header fields, the 6- or 10-byte header encoding and field access.
#include <SparvoJSON/LogData.h>

#include <cstdlib>

#include <SparvoJSON/BaseUtils.h>
#include "baseutils/LittleEndian.h"

using SparvoInternal::StoreLE;
using SparvoInternal::StoreLE32;

namespace {
const uint32_t kShortHeaderSize = 6;
const uint32_t kLongHeaderSize = 10;
const unsigned long kLongForm = 255;
}  // namespace

// Records add no fields to CLogData, so this size fits them all. A maker that asks for the
// 20 bytes of the 32-bit device layout still gets room for the whole object on a 64-bit host.
void* CLogData::operator new(size_t size) noexcept { return malloc(size < sizeof(CLogData) ? sizeof(CLogData) : size); }

void CLogData::operator delete(void* p) noexcept { free(p); }

CLogData::CLogData() : mpPack(nullptr) { Clear(); }

CLogData::CLogData(const CLogData& other) : mpPack(nullptr) { *this = other; }

CLogData& CLogData::operator=(const CLogData& other) {
  if (this == &other) return *this;
  Clear();
  mTimeStamp = other.mTimeStamp;
  mType = other.mType;
  mShortLength = other.mShortLength;
  mLongLength = other.mLongLength;
  if (other.mpPack != nullptr) mpPack = new CLogDataPack(*other.mpPack);
  return *this;
}

CLogData::~CLogData() { delete mpPack; }

void CLogData::Clear() {
  mTimeStamp = 0;
  mType = 0;
  mShortLength = 0;
  mLongLength = 0;
  delete mpPack;
  mpPack = nullptr;
}

void CLogData::SetHeader(unsigned char type, unsigned long length) {
  mTimeStamp = static_cast<uint32_t>(BaseUtils::Instance()->GetElapsedTimeAsMSecs());
  mType = type;
  if (length < kLongForm) {
    mShortLength = static_cast<uint8_t>(length);
  } else {
    // A pack never exceeds its cap, so a caller's larger length is held to it too.
    mShortLength = static_cast<uint8_t>(kLongForm);
    mLongLength = static_cast<uint32_t>(length > CLogDataPack::kMaxSize ? CLogDataPack::kMaxSize : length);
  }
  if (mpPack == nullptr) return;
  unsigned char header[kLongHeaderSize];
  StoreLE32(header, mTimeStamp);
  header[4] = mType;
  header[5] = mShortLength;
  StoreLE32(header + 6, mLongLength);
  mpPack->SetField(0, header, mShortLength == kLongForm ? kLongHeaderSize : kShortHeaderSize);
}

int32_t CLogData::GetIntField(unsigned long index) const {
  if (mpPack == nullptr) return 0;
  unsigned char const* field = mpPack->GetField(index);
  if (field == nullptr) return 0;
  // Only the field's own bytes: a narrower number is not mixed with its neighbour.
  return static_cast<int32_t>(SparvoInternal::LoadLE(field, mpPack->GetFieldSize(index)));
}

char const* CLogData::GetStringField(unsigned long index) const {
  if (mpPack == nullptr) return nullptr;
  return reinterpret_cast<char const*>(mpPack->GetField(index));
}

void CLogData::Pack(unsigned char type, std::initializer_list<tField> fields) {
  delete mpPack;
  unsigned long sizes[1 + 8];  // no record kind has more than four payload fields
  unsigned long count = 1;
  // Room for the long header is kept while the payload is filled, so a payload cut at the
  // cap still leaves its header whole; SetHeader shrinks the field to 6 bytes when it can.
  sizes[0] = kLongHeaderSize;
  for (const tField& f : fields) {
    if (count == sizeof(sizes) / sizeof(sizes[0])) break;
    sizes[count++] = f.width;
  }
  mpPack = new CLogDataPack(count, sizes);
  if (mpPack != nullptr && mpPack->GetFieldCount() != count) {
    delete mpPack;
    mpPack = nullptr;
  }
  if (mpPack == nullptr) return;
  unsigned long index = 1;
  for (const tField& f : fields) {
    if (index == count) break;
    if (f.width == 0) {
      if (f.text != nullptr) mpPack->SetField(index, f.text, 0);
    } else {
      unsigned char bytes[4];
      StoreLE(bytes, f.number, f.width);
      mpPack->SetField(index, bytes, f.width);
    }
    ++index;
  }
  SetHeader(type, mpPack->GetSize() - kLongHeaderSize);
}
