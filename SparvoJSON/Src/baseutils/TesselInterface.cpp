// Stream, file-system, memory and debug wrappers.
#include <SparvoJSON/TesselInterface.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

// Stat and FOpen are the 64-bit ones: on the 32-bit device a file of 2 GiB or more would
// otherwise fail to open or stat instead of giving the low 32 bits of its size.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit (_FILE_OFFSET_BITS=64)");

namespace {
// Trace makes a new debug object with this module number on each call.
const unsigned short kTraceModule = 1024;
// CopyStream moves at most this many bytes per read, through a buffer on the stack.
const size_t kCopyBlock = 512;

// Two paths name one file when both device and inode match, for example a hard link or "a/../b"
// against "b".
bool SameFile(struct stat const& a, struct stat const& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies until fread returns 0. A short write fails at once. The end counts as success only when
// reading stopped at end of file and not on a read error. Neither stream is closed or flushed
// here.
bool CopyStream(FILE* from, FILE* to) {
  char block[kCopyBlock];
  size_t got;
  while ((got = fread(block, 1, sizeof(block), from)) > 0) {
    if (fwrite(block, 1, got, to) != got) return false;
  }
  return ferror(from) == 0;
}
}  // namespace

// Only modes that start with 'r' and have no '+' go to pxos::Fopen. "w", "a", "r+" and every other
// mode go through FopenNamed.
FILE* CTesselInterface::FOpen(char const* path, char const* mode) {
  if (path == nullptr || mode == nullptr) return nullptr;
  // A stream that writes opens what the standard open would, but never waits on a FIFO.
  if (mode[0] != 'r' || strchr(mode, '+') != nullptr) return pxos::FopenNamed(path, mode);
  return pxos::Fopen(path, mode);
}

// A null stream gives EOF and is not passed to fclose.
int CTesselInterface::FClose(FILE* stream) { return stream != nullptr ? fclose(stream) : EOF; }

FILE* CTesselInterface::FOpenAtomic(char const* path, char const* mode) {
  return Plovix::Tessel::fopenAtomic(path, mode);
}

int CTesselInterface::FCloseAtomic(FILE* stream) { return Plovix::Tessel::fcloseAtomic(stream); }

// The offset is an int, so a seek reaches at most about 2 GiB from whence, even though fseeko
// takes a 64-bit off_t. A null stream or a failed seek gives false.
bool CTesselInterface::FSeek(FILE* stream, int offset, int whence) {
  return stream != nullptr && fseeko(stream, offset, whence) == 0;
}

// The cast writes a negative char as its byte value: a char holding 0xE9 is written as 233 and is
// not sign-extended into EOF.
int CTesselInterface::PutC(char c, FILE* stream) {
  if (stream == nullptr) return EOF;
  return putc(static_cast<unsigned char>(c), stream);
}

int CTesselInterface::GetC(FILE* stream) { return stream != nullptr ? getc(stream) : EOF; }

// The third argument is ignored. Anything that is not a regular file (a folder, FIFO or device) is
// reported as kStatKindOther. Only the low 32 bits of the size are kept, so a 5 GiB file
// (5368709120) reports 1073741824. A null out only tests that the path exists.
bool CTesselInterface::Stat(char const* path, tStatLite* out, bool) {
  struct stat st;
  if (path == nullptr || pxos::Stat(path, &st) != 0) return false;
  if (out != nullptr) {
    out->kind = S_ISREG(st.st_mode) ? kStatKindFile : kStatKindOther;
    out->size = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
  }
  return true;
}

// An existing target must be a regular file, overwrite must be set, and the target must not be the
// source. A missing target skips these checks.
bool CTesselInterface::CpFile(char const* source, char const* target, bool overwrite) {
  if (source == nullptr || target == nullptr) return false;
  struct stat from;
  struct stat to;
  if (pxos::Stat(target, &to) == 0) {
    if (!S_ISREG(to.st_mode) || !overwrite) return false;
    // Opening the target would empty the source too.
    if (pxos::Stat(source, &from) == 0 && SameFile(from, to)) return false;
    if (!MakeWritable(target)) return false;
  }
  // The source first: a source that cannot be read must not cost the target its content. Only
  // a regular file is a source: a FIFO would block the copy and a device never end it.
  FILE* in = pxos::FopenRegular(source);
  if (in == nullptr) return false;
  FILE* out = pxos::FopenNamed(target, "w");  // a FIFO put there since the look fails at once
  if (out == nullptr) {
    fclose(in);
    return false;
  }
  bool ok = CopyStream(in, out);
  fclose(in);
  // The target's close result counts, because buffered data is written out only then.
  if (fclose(out) != 0) ok = false;
  return ok;
}

// With updateOnly the file is only opened for update and closed again. Nothing is removed, and the
// result is false either way.
bool CTesselInterface::RmFile(char const* path, bool updateOnly) {
  if (path == nullptr) return false;
  if (updateOnly) {
    FILE* f = pxos::FopenWritable(path, "r+");
    if (f != nullptr) fclose(f);
    return false;
  }
  // The result of MakeWritable is not checked: whether unlink succeeds decides the result.
  MakeWritable(path);
  return pxos::Unlink(path) == 0;
}

// Folders are created with mode 0700. A folder that already exists counts as success. A non-folder
// already at the path, or an empty path, fails.
bool CTesselInterface::MkDir(char const* path) {
  if (path == nullptr || *path == '\0') return false;
  if (pxos::Mkdir(path, 0700) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st;
  return pxos::Stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// MakeWritable runs first, and its result is ignored. Rmdir itself removes only an empty folder.
bool CTesselInterface::RmDir(char const* path) {
  if (path == nullptr) return false;
  MakeWritable(path);
  return pxos::Rmdir(path) == 0;
}

// The path must stat as something other than a regular file. The stream comes from Malloc and must
// be released with CloseDir, which closes the handle and frees it.
tDirStream* CTesselInterface::OpenDir(char const* path, bool flag, char const** filters, unsigned int numFilters) {
  tStatLite st;
  if (path == nullptr || !Stat(path, &st, false) || st.kind != kStatKindOther) return nullptr;
  tDirStream* dir = static_cast<tDirStream*>(Malloc(sizeof(tDirStream)));
  if (dir == nullptr) return nullptr;
  dir->handle = pxos::Opendir(path);
  if (dir->handle == nullptr) {
    Free(dir);
    return nullptr;
  }
  dir->count = 0;
  dir->flag = flag ? 1 : 0;
  dir->filters = filters;
  dir->numFilters = numFilters;
  return dir;
}

// Skips "." and "..". Each name is a Malloc'd copy that the caller releases with Free, and count
// grows once per name handed out. The result is nullptr both at the end and when a copy cannot be
// allocated.
char* CTesselInterface::ReadDir(tDirStream* dir) {
  if (dir == nullptr || dir->handle == nullptr) return nullptr;
  for (struct dirent* entry = readdir(dir->handle); entry != nullptr; entry = readdir(dir->handle)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    size_t length = strlen(entry->d_name);
    char* name = static_cast<char*>(Malloc(static_cast<int>(length + 1)));
    if (name == nullptr) return nullptr;
    memcpy(name, entry->d_name, length + 1);
    ++dir->count;
    return name;
  }
  return nullptr;
}

void CTesselInterface::CloseDir(tDirStream* dir) {
  if (dir == nullptr) return;
  if (dir->handle != nullptr) closedir(dir->handle);
  Free(dir);
}

// Returns the length vsnprintf would have written, so a result of size or more means the text was
// cut. A null format gives -1.
int CTesselInterface::SNPrintF(char* buffer, unsigned int size, char const* format, ...) {
  if (format == nullptr) return -1;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

// Because size is an int, a negative request gives nullptr and nothing above INT_MAX can be asked
// for.
void* CTesselInterface::Malloc(int size) {
  if (size < 0) return nullptr;
  return malloc(static_cast<size_t>(size));
}

void CTesselInterface::Free(void* block) { free(block); }

void CTesselInterface::Trace(char const* format, ...) {
  if (format == nullptr) return;
  Plovix::Tessel::CDebugMPI debug(kTraceModule);
  va_list args;
  va_start(args, format);
  debug.VDebugOut(Plovix::Tessel::kDbgLvlCritical, format, args);
  va_end(args);
}

// Only logs, at critical level; it never stops the program. A null text prints as empty.
void CTesselInterface::Assert(bool condition, char const* text) {
  if (!condition) Trace("ASSERT: %s\n", text != nullptr ? text : "");
}

// Keeps the permission and special bits and adds owner write, for example 0444 becomes 0644. False
// when the path cannot be stat'ed or chmod fails.
bool MakeWritable(char const* path) {
  struct stat st;
  if (path == nullptr || pxos::Stat(path, &st) != 0) return false;
  return pxos::Chmod(path, (st.st_mode & 07777) | S_IWUSR) == 0;
}
