// The edge searches' log lines, "%d, %d, ..., %d\n" of eleven values: formatted by hand into a
// block that goes to the file in one write when nearly full and at Flush. A search logs a line
// per scanned pixel; printf's parsing and a write per line would be most of its time.
#pragma once
#include <cstddef>
#include <cstdio>

class CameraLogLines {
 public:
  explicit CameraLogLines(FILE* file) : mFile(file) {}
  ~CameraLogLines() { Flush(); }
  CameraLogLines(const CameraLogLines&) = delete;
  CameraLogLines& operator=(const CameraLogLines&) = delete;

  void Write(const int (&v)[11]);
  // Call before anything else goes to the file, so the log keeps its order.
  void Flush();

 private:
  static const size_t kMaxLine = 11 * 11 + 10 * 2 + 1;  // "-2147483648" eleven times
  FILE* mFile;
  size_t mUsed = 0;
  char mBlock[8192];
};
