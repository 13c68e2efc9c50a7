// Crash-safe file writing: CAtomicFile writes into a shadow beside the target (target +
// ".atomic", made afresh for every write) and moves it over the target only once its data is on
// the medium; an append starts the shadow from the old content. CopyTextFile copies a file.
#pragma once
#include <glibmm/ustring.h>
#include <sys/types.h>
#include <cstdio>

extern const char kAtomicSuffix[];  // ".atomic"

// True for the modes an atomic writer takes: exactly "w" or "a", in either case.
bool IsAtomicMode(const char* mode);

// Writers of one process may share a target (a title writes a file again before the object of
// its first write went), but not the shadow's name: as the later one opens, the earlier one is
// given up when the later one writes the whole file ("w"), and committed when it appends. A
// writer never moves a shadow that is no longer its own.
class CAtomicFile {
 public:
  // Mode "w" or "a" in any case; anything else opens nothing.
  CAtomicFile(const char* path, const char* mode);
  // Commits a shadow that is still open, as close does.
  ~CAtomicFile();
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;

  // fflush, fdatasync, fclose, rename: the rename's result (0 or -1), else the failed step's;
  // -1 when nothing is open (also once a later writer gave this one up), or when the shadow's
  // name holds another file than this writer's. A failed flush or sync leaves the shadow open
  // for another try. A writer committed by a later append to its target answers that commit's
  // result once (-1 after a write it lost).
  int close();
  void write(const char* buf, unsigned size, unsigned count);
  bool IsOpen() const;

 private:
  // Under the writers' lock.
  int CloseLocked();
  void GiveUp();  // closes the shadow and removes it while it is still this writer's
  bool ShadowIsOwn() const;
  void EndEarlierWriter(char kind);  // `kind`: this writer's, 'w' or 'a'
  void Register();
  void Unregister();

  FILE* mStream = nullptr;  // the shadow
  Glib::ustring mTarget;
  Glib::ustring mShadow;
  dev_t mShadowDev = 0;  // the file this writer made at the shadow's name
  ino_t mShadowIno = 0;
  bool mCommittedEarly = false;  // by a later append to the target; close answers mEarlyResult
  int mEarlyResult = 0;
  CAtomicFile* mNextOpen = nullptr;  // the process's open writers
  static CAtomicFile* sOpenWriters;
};

// Copies the source over the destination (created or truncated) in pieces of at most 512
// bytes: 1 when all of it was copied, 0 when either file cannot be opened, a read or a write
// fails. The destination is not touched when the source cannot be opened.
int CopyTextFile(Glib::ustring source, Glib::ustring destination);
