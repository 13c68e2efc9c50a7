// One raw NOR partition holding a copy of the manufacturing record.
#pragma once
#include <cstdint>

class CPartition {
 public:
  explicit CPartition(char const* path);
  ~CPartition();
  CPartition(const CPartition&) = delete;
  CPartition& operator=(const CPartition&) = delete;

  // Reads the whole partition into `buffer` (partition size bytes). 0, or 3.
  int ReadAll(unsigned char* buffer);
  // Erases the partition and writes `buffer` over it. 0, 4 (open, write or close), or 5 (erase).
  int WriteAll(unsigned char* buffer);

  uint32_t Size() const { return mSize; }

 private:
  uint32_t mSize;  // always 4096
  char* mPath;     // owned copy of the device path
};
