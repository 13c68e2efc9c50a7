// The factory record: locating and loading the two copies, checksum, write-back.
#include "mfg/MfgData.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "MfgCommon.h"
#include "mfg/Partition.h"

namespace {
const int kChecksumOffset = CMfgData::kRecordSize - 4;
static_assert(CMfgData::kRecordSize == SparvoMfg::kRecordSize, "one record size for the shared copies");

uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

void StoreLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Erased flash (all ones) or a zeroed partition: nothing was ever stored.
bool IsBlank(const unsigned char* record) {
  const unsigned char first = record[0];
  if (first != 0x00 && first != 0xFF) return false;
  for (int i = 1; i < CMfgData::kRecordSize; ++i)
    if (record[i] != first) return false;
  return true;
}
}  // namespace

CMfgData::CMfgData()
    : part0_(nullptr),
      part1_(nullptr),
      readPart_(nullptr),
      otherPart_(nullptr),
      buffer_(nullptr),
      mfgMode_(false),
      foreign_(false) {}

CMfgData::~CMfgData() { Exit(); }

int CMfgData::Init() {
  Exit();  // a second Init starts over instead of leaking the first
  foreign_ = false;
  char path[kPathSize];
  for (int index = 0; index < 2; ++index) {
    if (GetNorPartitionFilename(path, index) != 0) {
      fputs("CMfgData::Init: GetNorPartitionFilename failed\n", stderr);
      return 6;
    }
    CPartition* partition = new (std::nothrow) CPartition(path);
    if (partition == nullptr) return 2;
    (index == 0 ? part0_ : part1_) = partition;
  }
  buffer_ = new (std::nothrow) unsigned char[kRecordSize];
  if (buffer_ == nullptr) return 2;
  readPart_ = part0_;
  otherPart_ = part1_;
  if (part0_->ReadAll(buffer_) != 0) return 9;
  if (ValidateCheckSum(buffer_) == 0) return 0;
  const bool blank0 = IsBlank(buffer_);
  if (part1_->ReadAll(buffer_) != 0) return 10;
  if (ValidateCheckSum(buffer_) != 0) {
    foreign_ = !(blank0 && IsBlank(buffer_));
    memset(buffer_, 0, kRecordSize);
  }
  readPart_ = part1_;
  otherPart_ = part0_;
  mfgMode_ = false;
  return 0;
}

int CMfgData::Exit() {
  delete[] buffer_;
  delete part0_;
  delete part1_;
  buffer_ = nullptr;
  part0_ = part1_ = readPart_ = otherPart_ = nullptr;
  return 0;
}

int CMfgData::WriteCopy(CPartition* partition) {
  const int copy = partition == part0_ ? 0 : 1;
  if (partition->WriteAll(buffer_) != 0) return 11 + copy;
  if (partition->ReadAll(buffer_) != 0) return 9 + copy;
  if (ValidateCheckSum(buffer_) != 0) return 7 + copy;
  return 0;
}

int CMfgData::Update() {
  if (!mfgMode_) return 15;
  if (buffer_ == nullptr || readPart_ == nullptr || otherPart_ == nullptr) return 6;  // never located
  // Zeros over a record this variant can't read would destroy the serial and more.
  if (foreign_) return kErrForeignRecord;
  UpdateCheckSum(buffer_);
  // The copy that was not loaded goes first: one valid copy survives any failed write.
  const int result = WriteCopy(otherPart_);
  if (result != 0) return result;
  return WriteCopy(readPart_);
}

int CMfgData::SetMfgMode(bool on) {
  const int result = SparvoMfg::SwitchMode(on);
  if (result == 0) mfgMode_ = on;
  return result;
}

int CMfgData::Read(unsigned char* dst, int offset, int length) {
  return SparvoMfg::CopyOut(buffer_, dst, offset, length);
}

int CMfgData::Write(unsigned char* src, int offset, int length) {
  return SparvoMfg::CopyIn(buffer_, src, offset, length);
}

unsigned long CMfgData::ComputeCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  uint32_t sum = 0;
  for (int i = 0; i < kChecksumOffset; ++i) sum = (sum ^ record[i]) + 1;
  return sum;
}

int CMfgData::UpdateCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  StoreLE32(record + kChecksumOffset, static_cast<uint32_t>(ComputeCheckSum(record)));
  return 0;
}

int CMfgData::ValidateCheckSum(unsigned char* record) {
  if (record == nullptr) return 1;
  return LoadLE32(record + kChecksumOffset) == static_cast<uint32_t>(ComputeCheckSum(record)) ? 0 : 1;
}

int CMfgData::ValidateCheckSum() { return ValidateCheckSum(buffer_); }

int CMfgData::GetNorPartitionFilename(char* path, int index) {
  // The partition's digit: the fourth character of its line ("mtdN:").
  return SparvoMfg::FindPartition(path, kPathSize, index, SparvoMfg::PartitionNumber::kFourthCharacter);
}

int CMfgData::GetNORMfgSectorData(int index, unsigned char* buffer) {
  CPartition* partition = index != 0 ? part1_ : part0_;
  if (partition == nullptr) return 3;  // not initialised
  return partition->ReadAll(buffer);
}

int CMfgData::ValidateNORMfgSector(int index) {
  unsigned char* sector = new (std::nothrow) unsigned char[kRecordSize];
  if (sector == nullptr) return 2;
  const int result = GetNORMfgSectorData(index, sector) != 0 ? 3 : ValidateCheckSum(sector);
  delete[] sector;
  return result;
}
