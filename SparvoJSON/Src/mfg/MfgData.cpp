// Manufacturing record: locating the two copies, loading, checksum and write-back.
#include "mfg/MfgData.h"
#include "baseutils/LittleEndian.h"

#include <zlib.h>
#include <cstdio>
#include <cstring>
#include <new>

#include "mfg/Partition.h"
#include "mfg/common/MfgCommon.h"

namespace {
// The CRC sits in the last four bytes, at offset 4092, and covers bytes 0 to 4091.
const int kChecksumOffset = CMfgData::kRecordSize - 4;

using SparvoInternal::LoadLE32;
using SparvoInternal::StoreLE32;
// The shared range copies bound offsets by SparvoMfg::kRecordSize, so both constants must match
// the 4096-byte buffer.
static_assert(CMfgData::kRecordSize == SparvoMfg::kRecordSize, "one record size for the shared copies");
}  // namespace

// Nothing is located yet; both checksum results start at -1.
CMfgData::CMfgData()
    : mPart0(nullptr),
      mPart1(nullptr),
      mPrimary(nullptr),
      mSecondary(nullptr),
      mBuffer(nullptr),
      mMfgMode(false),
      mChecksum0(-1),
      mChecksum1(-1) {}

CMfgData::~CMfgData() { Exit(); }

// Error codes are 6 when a partition lookup fails, 2 when an allocation fails, and 9 or 10 when
// reading copy 0 or copy 1 fails.
int CMfgData::Init() {
  Exit();  // a second Init starts over instead of leaking the first load
  mChecksum0 = mChecksum1 = -1;
  char path[kPathSize];
  // Both partitions are located before either is read. A failure partway leaves mPart0 set for
  // Exit or the destructor to release.
  for (int index = 0; index < 2; ++index) {
    if (GetNorPartitionFilename(path, index) != 0) {
      fputs("CMfgData::Init: GetNorPartitionFilename failed\n", stderr);
      return 6;
    }
    CPartition* partition = new (std::nothrow) CPartition(path);
    if (partition == nullptr) return 2;
    (index == 0 ? mPart0 : mPart1) = partition;
  }
  // The buffer takes its size from partition 0, which CPartition fixes at 4096.
  mBuffer = new (std::nothrow) unsigned char[mPart0->Size()];
  if (mBuffer == nullptr) return 2;

  mPrimary = mPart0;
  mSecondary = mPart1;
  if (mPart0->ReadAll(mBuffer) != 0) return 9;
  // Copy 0 is preferred. When its checksum holds, copy 1 is never read and mChecksum1 stays -1.
  if (ValidateCheckSum(mBuffer) == 0) {
    mChecksum0 = 0;
    return 0;
  }
  mChecksum0 = 1;
  // Copy 1 is read over the same buffer, replacing the rejected contents of copy 0.
  if (mPart1->ReadAll(mBuffer) != 0) return 10;
  if (ValidateCheckSum(mBuffer) == 0) {
    mChecksum1 = 0;
  } else {
    // When both copies fail, the record is zeroed and Init still returns 0; the failure shows only
    // as checksum results 1 and 1.
    memset(mBuffer, 0, mPart1->Size());
    mChecksum1 = 1;
  }
  mMfgMode = false;
  // Copy 1 becomes primary here, so Update writes copy 0 first.
  mPrimary = mPart1;
  mSecondary = mPart0;
  return 0;
}

// mPrimary and mSecondary only alias the two parts, so they are just nulled. Nulling everything
// makes a later Exit, or the destructor, delete nothing twice.
int CMfgData::Exit() {
  delete[] mBuffer;
  delete mPart0;
  delete mPart1;
  mBuffer = nullptr;
  mPart0 = mPart1 = mPrimary = mSecondary = nullptr;
  return 0;
}

// Writes one copy, reads it back into the record and checks it.
int CMfgData::WriteCopy(CPartition* partition) {
  // The copy index offsets the codes: write 11/12, read-back 9/10, checksum 7/8.
  int copy = partition == mPart0 ? 0 : 1;
  if (partition->WriteAll(mBuffer) != 0) return 11 + copy;
  // The read-back replaces mBuffer with what the flash now holds, so the check tests the stored
  // bytes.
  if (partition->ReadAll(mBuffer) != 0) return 9 + copy;
  if (ValidateCheckSum(mBuffer) != 0) return 7 + copy;
  return 0;
}

int CMfgData::Update() {
  // Update is refused with 15 until SetMfgMode(true) has succeeded.
  if (!mMfgMode) return 15;
  if (mBuffer == nullptr || mPrimary == nullptr || mSecondary == nullptr) return 6;  // never located
  // The CRC is recomputed over the edited record before either copy is written.
  UpdateCheckSum(mBuffer);
  // The copy that was not loaded goes first, so a valid copy survives a failed write.
  int result = WriteCopy(mSecondary);
  if (result != 0) return result;
  return WriteCopy(mPrimary);
}

int CMfgData::SetMfgMode(bool on) {
  const int result = SparvoMfg::SwitchMode(on);
  // A failed mode script leaves the flag as it was.
  if (result == 0) mMfgMode = on;
  return result;
}

int CMfgData::Read(unsigned char* dst, int offset, int length) {
  // Returns 0 and copies nothing when the range falls outside the record or either pointer is
  // null.
  return SparvoMfg::CopyOut(mBuffer, dst, offset, length);
}

int CMfgData::Write(unsigned char* src, int offset, int length) {
  return SparvoMfg::CopyIn(mBuffer, src, offset, length);
}

unsigned long CMfgData::ComputeCheckSum(unsigned char* record) {
  if (record == nullptr) return 0;
  // zlib complements on entry and exit: this is the plain register run from 0, not complemented.
  uLong crc = crc32(0xFFFFFFFFul, record, static_cast<uInt>(kChecksumOffset));
  // Cut to 32 bits to match the four stored bytes.
  return static_cast<uint32_t>(~crc);
}

int CMfgData::UpdateCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  // The CRC is stored little-endian at offset 4092.
  StoreLE32(record + kChecksumOffset, static_cast<uint32_t>(ComputeCheckSum(record)));
  return 0;
}

int CMfgData::ValidateCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  // Returns 1 for a null record or a mismatch, so callers test for 0.
  return LoadLE32(record + kChecksumOffset) == static_cast<uint32_t>(ComputeCheckSum(record)) ? 0 : 1;
}

int CMfgData::ValidateCheckSum() { return ValidateCheckSum(mBuffer); }

int CMfgData::GetNorPartitionFilename(char* path, int index) {
  // The whole partition number, which may have several digits.
  return SparvoMfg::FindPartition(path, kPathSize, index, SparvoMfg::PartitionNumber::kAllDigits);
}

int CMfgData::GetNORMfgSectorData(int index, unsigned char* buffer) {
  // Index 0 selects copy 0; every other index selects copy 1.
  CPartition* partition = index == 0 ? mPart0 : mPart1;
  if (partition == nullptr) return 3;
  return partition->ReadAll(buffer);
}

int CMfgData::ValidateNORMfgSector(int index) {
  // Checks the flash contents in a scratch buffer, leaving mBuffer untouched. Returns 2 on
  // allocation failure and 3 on a read failure or an unlocated partition.
  unsigned char* sector = new (std::nothrow) unsigned char[kRecordSize];
  if (sector == nullptr) return 2;
  int result = GetNORMfgSectorData(index, sector) != 0 ? 3 : ValidateCheckSum(sector);
  delete[] sector;
  return result;
}

int CMfgData::GetNorChecksumResults(int& first, int& second) {
  // These are the results of the last Init; Exit does not reset them.
  first = mChecksum0;
  second = mChecksum1;
  return 0;
}
