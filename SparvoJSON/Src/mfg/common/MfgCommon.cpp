// The manufacturing record's partition lookup, mode script and range copies.
#include "MfgCommon.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"

namespace SparvoMfg {
namespace {
// Nine digits keep "/dev/mtd" plus the number within the 32-byte path buffer that callers provide.
const int kMaxPartitionDigits = 9;

bool InRecord(const unsigned char* record, const unsigned char* caller, int offset, int length) {
  // Comparing offset with kRecordSize - length avoids overflow: offset 4092, length 4 passes,
  // while offset 4093, length 4 fails.
  return record != nullptr && caller != nullptr && offset >= 0 && length >= 0 && offset <= kRecordSize - length;
}

// Writes the device path of a matching line; false when the line gives no usable number.
bool DevicePath(const char* line, char* path, int size, PartitionNumber number) {
  if (number == PartitionNumber::kFourthCharacter) {
    // In this mode line[3] is used as it is, one character, with no prefix or digit check.
    snprintf(path, static_cast<size_t>(size), "/dev/mtd%c", line[3]);
    return true;
  }
  if (strncmp(line, "mtd", 3) != 0 || !isdigit(static_cast<unsigned char>(line[3]))) return false;
  int digits = 0;
  while (isdigit(static_cast<unsigned char>(line[3 + digits]))) ++digits;
  if (digits > kMaxPartitionDigits) return false;
  snprintf(path, static_cast<size_t>(size), "/dev/mtd%.*s", digits, line + 3);
  return true;
}
}  // namespace

int FindPartition(char* path, int size, int index, PartitionNumber number) {
  if (path == nullptr || size <= 0) return 6;
  FILE* mtd = pxos::Fopen("/proc/mtd", "r");
  if (mtd == nullptr) {
    perror("GetNorPartitionFilename filed opening /proc/mtd");
    return 6;
  }
  char name[16];
  // Only the low bit of `index` counts, so index 2 looks up MfgData0 again.
  snprintf(name, sizeof(name), "MfgData%d", index & 1);
  char line[80];
  while (fgets(line, sizeof(line), mtd) != nullptr) {
    // Any line containing the name matches. A matching line without a usable number is skipped and
    // the search goes on.
    if (strstr(line, name) == nullptr || !DevicePath(line, path, size, number)) continue;
    fclose(mtd);
    return 0;
  }
  fclose(mtd);
  fprintf(stderr, "GetNorPartitionFilename: Could not find %s in /proc/mtd\n", name);
  return 6;
}

int SwitchMode(bool on) {
  char command[64];
  // The script argument is 2 to turn the mode on and 0 to turn it off.
  snprintf(command, sizeof(command), "/usr/bin/mfgmode.sh %d", on ? 2 : 0);
  // Any nonzero status from the command counts as failure and returns 15.
  if (pxos::System(command) != 0) {
    perror("can't exec /usr/bin/mfgmode.sh");
    return 15;
  }
  return 0;
}

int CopyOut(const unsigned char* record, unsigned char* dst, int offset, int length) {
  // A refused range returns 0 and leaves `dst` untouched; a zero length also returns 0.
  if (!InRecord(record, dst, offset, length)) return 0;
  memcpy(dst, record + offset, static_cast<size_t>(length));
  return length;
}

int CopyIn(unsigned char* record, const unsigned char* src, int offset, int length) {
  if (!InRecord(record, src, offset, length)) return 0;
  memcpy(record + offset, src, static_cast<size_t>(length));
  return length;
}
}  // namespace SparvoMfg
