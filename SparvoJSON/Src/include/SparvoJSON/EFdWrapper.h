// EFdWrapper: owns one file descriptor and closes it on every way out of a scope.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>

class SPARVOJSON_API EFdWrapper {
 public:
  // Takes ownership of fd; the destructor closes it.
  explicit EFdWrapper(int fd = -1) : mFd(fd) {}
  ~EFdWrapper() { Close(); }
  EFdWrapper(const EFdWrapper&) = delete;
  EFdWrapper& operator=(const EFdWrapper&) = delete;

  // The descriptor, still owned here; -1 when none.
  int Get() const { return mFd; }
  // Closes the held descriptor unless it is -1, then holds -1.
  void Close();

 private:
  int mFd;
};
