// The factory record: locating and loading the two copies, checksum, write-back.
#include "mfg/MfgData.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "MfgCommon.h"
#include "mfg/Partition.h"

namespace {
// Loads the 4096-byte manufacturing record from the first of two NOR partitions whose checksum
// holds, else from the second, into one heap buffer. Read and Write copy through that buffer, and
// Update writes it back to both copies. Init must run first: it creates both CPartition objects
// and the buffer, and records the accepted copy in mReadPart and the other in mOtherPart. The
// checksum is the last four bytes (offset 4092), little-endian. When no copy validates, mForeign
// tells Update whether the zeroed buffer may be written. Update also needs a successful
// SetMfgMode(true).
const int kChecksumOffset = CMfgData::kRecordSize - 4;
static_assert(CMfgData::kRecordSize == SparvoMfg::kRecordSize, "one record size for the shared copies");

// Byte 0 is least significant whatever the host order: bytes 01 02 03 04 give 0x04030201.
uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void StoreMfgLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Erased flash (all ones) or a zeroed partition: nothing was ever stored.
bool IsBlank(const unsigned char* record) {
  // The first byte picks which blank pattern to expect, and every other byte must equal it, so one
  // stray byte makes the record non-blank.
  const unsigned char first = record[0];
  if (first != 0x00 && first != 0xFF) return false;
  for (int i = 1; i < CMfgData::kRecordSize; ++i)
    if (record[i] != first) return false;
  return true;
}
}  // namespace

CMfgData::CMfgData()
    : mPart0(nullptr),
      mPart1(nullptr),
      mReadPart(nullptr),
      mOtherPart(nullptr),
      mBuffer(nullptr),
      mMfgMode(false),
      mForeign(false) {}

CMfgData::~CMfgData() { Exit(); }

int CMfgData::Init() {
  Exit();  // a second Init starts over instead of leaking the first
  mForeign = false;
  char path[kPathSize];
  for (int index = 0; index < 2; ++index) {
    // A failure returns 6 and keeps any partition already created; the next Exit or Init frees it.
    if (GetNorPartitionFilename(path, index) != 0) {
      fputs("CMfgData::Init: GetNorPartitionFilename failed\n", stderr);
      return 6;
    }
    // Allocation failure returns 2 rather than throwing.
    CPartition* partition = new (std::nothrow) CPartition(path);
    if (partition == nullptr) return 2;
    (index == 0 ? mPart0 : mPart1) = partition;
  }
  mBuffer = new (std::nothrow) unsigned char[kRecordSize];
  if (mBuffer == nullptr) return 2;
  mReadPart = mPart0;
  mOtherPart = mPart1;
  // Copy 0 wins whenever its checksum holds, and copy 1 is then not read at all.
  if (mPart0->ReadAll(mBuffer) != 0) return 9;
  if (ValidateCheckSum(mBuffer) == 0) return 0;
  // Copy 0's blankness has to be taken now, because reading copy 1 overwrites the buffer next.
  const bool blank0 = IsBlank(mBuffer);
  if (mPart1->ReadAll(mBuffer) != 0) return 10;
  if (ValidateCheckSum(mBuffer) != 0) {
    // mForeign stays false only when both copies are blank (each all 0x00 or all 0xFF), a
    // never-written record that Update may fill. Any other invalid content blocks writing.
    mForeign = !(blank0 && IsBlank(mBuffer));
    memset(mBuffer, 0, kRecordSize);
  }
  // On this path copy 1 counts as loaded even when it failed validation, so Update writes copy 0
  // first.
  mReadPart = mPart1;
  mOtherPart = mPart0;
  mMfgMode = false;
  return 0;
}

int CMfgData::Exit() {
  // Deleting null does nothing, so Exit works on an unloaded object and more than once, which the
  // destructor and Init rely on.
  delete[] mBuffer;
  delete mPart0;
  delete mPart1;
  mBuffer = nullptr;
  mPart0 = mPart1 = mReadPart = mOtherPart = nullptr;
  return 0;
}

int CMfgData::WriteCopy(CPartition* partition) {
  // Any partition other than mPart0 counts as copy 1. The copy number is added to each error base:
  // write 11/12, read-back 9/10, checksum 7/8.
  const int copy = partition == mPart0 ? 0 : 1;
  if (partition->WriteAll(mBuffer) != 0) return 11 + copy;
  // The buffer is reread from the partition just written, so after success it holds what flash
  // holds and the checksum check verifies the write.
  if (partition->ReadAll(mBuffer) != 0) return 9 + copy;
  if (ValidateCheckSum(mBuffer) != 0) return 7 + copy;
  return 0;
}

int CMfgData::Update() {
  // Returns 15 until SetMfgMode(true) has succeeded.
  if (!mMfgMode) return 15;
  if (mBuffer == nullptr || mReadPart == nullptr || mOtherPart == nullptr) return 6;  // never located
  // Zeros over a record this variant can't read would destroy the serial and more.
  if (mForeign) return kErrForeignRecord;
  // The checksum is refreshed before either write, so both copies get the same valid sum.
  UpdateCheckSum(mBuffer);
  // The copy that was not loaded goes first: one valid copy survives any failed write.
  const int result = WriteCopy(mOtherPart);
  if (result != 0) return result;
  return WriteCopy(mReadPart);
}

int CMfgData::SetMfgMode(bool on) {
  // The flag changes only when SwitchMode returns 0; on failure the previous mode stays.
  const int result = SparvoMfg::SwitchMode(on);
  if (result == 0) mMfgMode = on;
  return result;
}

int CMfgData::Read(unsigned char* dst, int offset, int length) {
  return SparvoMfg::CopyOut(mBuffer, dst, offset, length);
}

int CMfgData::Write(unsigned char* src, int offset, int length) {
  return SparvoMfg::CopyIn(mBuffer, src, offset, length);
}

unsigned long CMfgData::ComputeCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  uint32_t sum = 0;
  // The sum wraps modulo 2^32 and skips the four checksum bytes, so storing it doesn't change it.
  // Example: bytes 01, 02 give (0^1)+1 = 2, then (2^2)+1 = 1.
  for (int i = 0; i < kChecksumOffset; ++i) sum = (sum ^ record[i]) + 1;
  return sum;
}

int CMfgData::UpdateCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  StoreMfgLE32(record + kChecksumOffset, static_cast<uint32_t>(ComputeCheckSum(record)));
  return 0;
}

int CMfgData::ValidateCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  return LoadLE32(record + kChecksumOffset) == static_cast<uint32_t>(ComputeCheckSum(record)) ? 0 : 1;
}

int CMfgData::ValidateCheckSum() { return ValidateCheckSum(mBuffer); }

int CMfgData::GetNorPartitionFilename(char* path, int index) {
  // The partition's digit: the fourth character of its line ("mtdN:").
  return SparvoMfg::FindPartition(path, kPathSize, index, SparvoMfg::PartitionNumber::kFourthCharacter);
}

int CMfgData::GetNORMfgSectorData(int index, unsigned char* buffer) {
  // Any nonzero index selects copy 1.
  CPartition* partition = index != 0 ? mPart1 : mPart0;
  if (partition == nullptr) return 3;  // not initialised
  return partition->ReadAll(buffer);
}

int CMfgData::ValidateNORMfgSector(int index) {
  // A separate buffer leaves the loaded record untouched. The result is 2 on allocation failure, 3
  // on a failed read, else ValidateCheckSum's 0 or 1.
  unsigned char* sector = new (std::nothrow) unsigned char[kRecordSize];
  if (sector == nullptr) return 2;
  const int result = GetNORMfgSectorData(index, sector) != 0 ? 3 : ValidateCheckSum(sector);
  delete[] sector;
  return result;
}
