// CAtomicFile and CopyTextFile. The target is never replaced by a shadow that may be short:
// an append whose old content cannot be copied whole opens nothing, and a shadow whose
// writes failed is dropped rather than committed.
#include "file/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// name meanwhile (a FIFO would hold the script's call) is ever opened.
FILE* CreateShadow(const Glib::ustring& path) {
  struct stat st;
  if (pxos::Lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) pxos::Unlink(path.c_str());
  const int fd = pxos::OpenWritable(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  FILE* stream = fdopen(fd, "w");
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
}  // namespace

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
  // The shadow is always a new file, whatever the mode's case; an append to a missing target
  // starts it empty, never from a leftover of an earlier crash.
  FILE* shadow = CreateShadow(mShadow);
  if (shadow == nullptr) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::CAtomicFile( %s, %s ): failed\n", mTarget.c_str(), shown);
    return;
  }
  if (kind == 'a' && BaseUtils::Instance()->FileExists(mTarget) && !CopyRegular(mTarget, shadow)) {
    debugMPI_.DebugOut(kPluginError,
                       "CAtomicFile::CAtomicFile( %s, %s ): failed to copy the existing file to the shadow file: %s\n",
                       mTarget.c_str(), shown, mShadow.c_str());
    // Committing a partial copy would cut the target down to the appended text.
    fclose(shadow);
    pxos::Unlink(mShadow.c_str());
    return;
  }
  mStream = shadow;
}

CAtomicFile::~CAtomicFile() {
  if (mStream == nullptr || close() == 0 || mStream == nullptr) return;
  // The data cannot be made to reach the medium: give up the write, the target stays as it was.
  fclose(mStream);
  mStream = nullptr;
  pxos::Unlink(mShadow.c_str());
}

int CAtomicFile::close() {
  if (mStream == nullptr) return -1;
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
  r = fclose(mStream);
  mStream = nullptr;  // gone even when fclose failed: it may not be used again
  if (r != 0) {
    debugMPI_.DebugOut(kPluginError, "CAtomicFile::close(): fclose failed; returning %d\n", r);
    return r;
  }
  return pxos::Rename(mShadow.c_str(), mTarget.c_str());
}

void CAtomicFile::write(const char* buf, unsigned size, unsigned count) {
  if (mStream != nullptr && buf != nullptr) fwrite(buf, size, count, mStream);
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
