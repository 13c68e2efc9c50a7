// Crash-safe file writing: CAtomicFile writes into a shadow beside the target (target +
// ".atomic", made afresh for every write) and moves it over the target only once its data is on
// the medium; an append starts the shadow from the old content. CopyTextFile copies a file.
#pragma once
#include <glibmm/ustring.h>
#include <cstdio>

extern const char kAtomicSuffix[];  // ".atomic"

// True for the modes an atomic writer takes: exactly "w" or "a", in either case.
bool IsAtomicMode(const char* mode);

class CAtomicFile {
 public:
  // Mode "w" or "a" in any case; anything else opens nothing.
  CAtomicFile(const char* path, const char* mode);
  // Commits a shadow that is still open, as close does.
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // fflush, fdatasync, fclose, rename: the rename's result (0 or -1), else the failed step's;
  // -1 when nothing is open. A failed flush or sync leaves the shadow open for another try.
  int close();
  void write(const char* buf, unsigned size, unsigned count);
  bool IsOpen() const { return mStream != nullptr; }

 private:
  FILE* mStream = nullptr;  // the shadow
  Glib::ustring mTarget;
  Glib::ustring mShadow;
};

// Copies the source over the destination (created or truncated) in pieces of at most 512
// bytes: 1 when all of it was copied, 0 when either file cannot be opened, a read or a write
// fails. The destination is not touched when the source cannot be opened.
int CopyTextFile(Glib::ustring source, Glib::ustring destination);
