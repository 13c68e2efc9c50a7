// What the two manufacturing-record variants (this library's and the factory program's) do
// alike. The source is compiled into each; every variant keeps its own record classes.
#pragma once

namespace SparvoMfg {
const int kRecordSize = 4096;

// How a "/proc/mtd" line ("mtdN: size erasesize name") gives the partition number.
enum class PartitionNumber {
  kFourthCharacter,  // the one character after "mtd", whatever it is
  kAllDigits,        // every digit after "mtd"; a line not shaped so is passed over
};

// Writes "/dev/mtd<N>" for the line naming "MfgData<index & 1>" into `path` (`size` bytes).
// 0, or 6 when /proc/mtd can't be read or names no such partition.
int FindPartition(char* path, int size, int index, PartitionNumber number);

// Runs the mode script with 2 (on) or 0 (off). 0, or 15 when it failed.
int SwitchMode(bool on);

// Copies between a record of kRecordSize bytes and the caller: `length`, or 0 when there is
// no record or buffer or the range leaves the record.
int CopyOut(const unsigned char* record, unsigned char* dst, int offset, int length);
int CopyIn(unsigned char* record, const unsigned char* src, int offset, int length);
}  // namespace SparvoMfg
