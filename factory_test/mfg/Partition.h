// CPartition (factory variant): one raw NOR partition holding a copy of the record.
#pragma once
#include <cstdint>

class CPartition {
 public:
  explicit CPartition(const char* path);
  ~CPartition();
  CPartition(const CPartition&) = delete;
  CPartition& operator=(const CPartition&) = delete;

  // The whole partition into `buffer`: 0, or 3.
  int ReadAll(unsigned char* buffer);
  // Erase, then `buffer` over the whole partition: 0, 4 (open, write, close) or 5 (erase).
  int WriteAll(unsigned char* buffer);

 private:
  uint32_t mSize;  // 4096
  char* mPath;     // owned copy
};
