// CAtomicFile and CopyTextFile. The target is never replaced by a shadow that may be short:
// an append whose old content cannot be copied whole opens nothing, a shadow whose writes
// failed is dropped rather than committed, and a shadow whose name another writer took (it may
// be unfinished) is never moved.
#include "file/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>

#include <SparvoJSON/BaseUtils.h>
#include "entry/PluginDebug.h"
#include "pxos/FileSystem.h"

const char kAtomicSuffix[] = ".atomic";

namespace {
// 'w' or 'a' for the two atomic modes (either case), else 0.
char AtomicKind(const char* mode) {
  if (mode == nullptr || mode[0] == '\0' || mode[1] != '\0') return 0;
  if (mode[0] == 'w' || mode[0] == 'W') return 'w';
  if (mode[0] == 'a' || mode[0] == 'A') return 'a';
  return 0;
}

// A shadow made afresh: a leftover of an earlier crash at its name goes first (a folder stays,
// and the write fails), and the new one is created exclusively, so that nothing planted at the
// name meanwhile (a FIFO would hold the script's call) is ever opened. `made` tells which file
// the writer made, so that it knows its shadow from any other file at the name later.
FILE* CreateShadow(const Glib::ustring& path, struct stat* made) {
  struct stat st;
  if (pxos::Lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) pxos::Unlink(path.c_str());
  const int fd = pxos::OpenWritable(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  FILE* stream = fstat(fd, made) == 0 ? fdopen(fd, "w") : nullptr;
  if (stream == nullptr) {
    ::close(fd);
    pxos::Unlink(path.c_str());
  }
  return stream;
}

// Copies `in` to its end to `out` in pieces of at most 512 bytes. False when a read or a write
// failed.
bool CopyPieces(FILE* in, FILE* out) {
  char piece[512];
  size_t n;
  while ((n = fread(piece, 1, sizeof(piece), in)) > 0) {
    if (fwrite(piece, 1, n, out) != n) return false;
  }
  return ferror(in) == 0;
}

// Only a regular source is copied: a FIFO would block the copy and a device never end it.
bool CopyRegular(const Glib::ustring& source, FILE* out) {
  FILE* in = pxos::FopenRegular(source.c_str());
  if (in == nullptr) return false;
  const bool copied = CopyPieces(in, out);
  fclose(in);
  return copied;
}

// Guards the open writers' list and every step on a shadow's name, so that a writer of another
// thread never takes a name between another's look and its move.
std::mutex gWritersLock;
}  // namespace

CAtomicFile* CAtomicFile::sOpenWriters = nullptr;

bool IsAtomicMode(const char* mode) { return AtomicKind(mode) != 0; }

CAtomicFile::CAtomicFile(const char* path, const char* mode)
    : mTarget(path != nullptr ? path : ""), mShadow(mTarget + kAtomicSuffix) {
  const char* shown = mode != nullptr ? mode : "";
  const char kind = AtomicKind(mode);
  if (kind == 0) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::CAtomicFile( %s, %s ): unsupported mode\n", mTarget.c_str(), shown);
  }
  if (kind == 0 || mTarget.empty()) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::CAtomicFile( %s, %s ): failed\n", mTarget.c_str(), shown);
    return;
  }
  std::lock_guard<std::mutex> hold(gWritersLock);
  EndEarlierWriter(kind);
  // The shadow is always a new file, whatever the mode's case; an append to a missing target
  // starts it empty, never from a leftover of an earlier crash.
  struct stat made;
  FILE* shadow = CreateShadow(mShadow, &made);
  if (shadow == nullptr) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::CAtomicFile( %s, %s ): failed\n", mTarget.c_str(), shown);
    return;
  }
  mStream = shadow;
  mShadowDev = made.st_dev;
  mShadowIno = made.st_ino;
  Register();
  if (kind == 'a' && BaseUtils::Instance()->FileExists(mTarget) && !CopyRegular(mTarget, shadow)) {
    debugMPI_.DebugOut(kPluginError,
                       "CAtomicFile::CAtomicFile( %s, %s ): failed to copy the existing file to the shadow file: %s\n",
                       mTarget.c_str(), shown, mShadow.c_str());
    GiveUp();  // committing a partial copy would cut the target down to the appended text
  }
}

CAtomicFile::~CAtomicFile() {
  std::lock_guard<std::mutex> hold(gWritersLock);
  // Data that cannot be made to reach the medium is given up: the target stays as it was.
  if (mStream != nullptr && CloseLocked() != 0 && mStream != nullptr) GiveUp();
}

int CAtomicFile::close() {
  std::lock_guard<std::mutex> hold(gWritersLock);
  return CloseLocked();
}

void CAtomicFile::write(const char* buf, unsigned size, unsigned count) {
  std::lock_guard<std::mutex> hold(gWritersLock);
  if (mStream != nullptr) {
    if (buf != nullptr) fwrite(buf, size, count, mStream);
  } else if (mCommittedEarly) {
    mEarlyResult = -1;  // committed already: this reaches nothing, and close must say so
  }
}

bool CAtomicFile::IsOpen() const {
  std::lock_guard<std::mutex> hold(gWritersLock);
  return mStream != nullptr;
}

int CAtomicFile::CloseLocked() {
  if (mStream == nullptr) {
    if (!mCommittedEarly) return -1;
    mCommittedEarly = false;
    return mEarlyResult;
  }
  int r = fflush(mStream);
  if (r == 0 && ferror(mStream)) r = -1;  // an earlier write was lost: the shadow is short
  if (r != 0) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::close(): fflush failed; returning %d\n", r);
    return r;
  }
  r = fdatasync(fileno(mStream));
  if (r != 0) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::close(): fdatasync failed; returning %d\n", r);
    return r;
  }
  // Looked at while the shadow is still open, so that its file cannot be freed and its number
  // given to another. A name that holds another file (a writer of another program took it for
  // a leftover) or none is not this writer's to move: what is there may be unfinished.
  const bool own = ShadowIsOwn();
  r = fclose(mStream);
  mStream = nullptr;  // gone even when fclose failed: it may not be used again
  Unregister();
  if (r != 0) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::close(): fclose failed; returning %d\n", r);
    return r;
  }
  return own ? pxos::Rename(mShadow.c_str(), mTarget.c_str()) : -1;
}

void CAtomicFile::GiveUp() {
  const bool own = ShadowIsOwn();
  fclose(mStream);
  mStream = nullptr;
  Unregister();
  if (own) pxos::Unlink(mShadow.c_str());
}

bool CAtomicFile::ShadowIsOwn() const {
  struct stat st;
  return pxos::Lstat(mShadow.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == mShadowDev &&
         st.st_ino == mShadowIno;
}

// An open writer of this process whose shadow stands at this writer's shadow name writes the
// same target; its shadow is not a leftover. A later writer of the whole file ("w") gives it up:
// its content would be replaced anyway, and it may not be finished, so the target keeps a
// content someone finished. A later append commits it now, as its end would, and starts from it.
void CAtomicFile::EndEarlierWriter(char kind) {
  struct stat st;
  if (pxos::Lstat(mShadow.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  for (CAtomicFile* w = sOpenWriters; w != nullptr; w = w->mNextOpen) {
    if (w->mShadowDev != st.st_dev || w->mShadowIno != st.st_ino) continue;
    if (kind == 'w') {
      w->GiveUp();  // its close answers -1, as for a writer that opened nothing
      return;
    }
    const int r = w->CloseLocked();
    if (w->mStream != nullptr) w->GiveUp();  // its data cannot reach the medium
    w->mCommittedEarly = true;
    w->mEarlyResult = r;
    return;
  }
}

void CAtomicFile::Register() {
  mNextOpen = sOpenWriters;
  sOpenWriters = this;
}

void CAtomicFile::Unregister() {
  for (CAtomicFile** at = &sOpenWriters; *at != nullptr; at = &(*at)->mNextOpen) {
    if (*at == this) {
      *at = mNextOpen;
      break;
    }
  }
  mNextOpen = nullptr;
}

// The source is opened first: a source that cannot be read leaves the destination untouched.
// Only a regular file is written: a FIFO at the destination would block the copy.
int CopyTextFile(Glib::ustring source, Glib::ustring destination) {
  FILE* in = pxos::FopenRegular(source.c_str());
  if (in == nullptr) return 0;
  FILE* out = pxos::FopenWritable(destination.c_str(), "w");
  if (out == nullptr) {
    fclose(in);
    return 0;
  }
  bool copied = CopyPieces(in, out);
  fclose(in);
  if (fclose(out) != 0) copied = false;
  return copied ? 1 : 0;
}
