// OZM::CJSonFile: load through stdio, save through the SDK's atomic file replace.
#include <SparvoJSON/JsonFile.h>

#include <errno.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SparvoJSON/JsonReader.h>
#include <SparvoJSON/JsonWriter.h>
#include "Plovix/Tessel/AtomicFile.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace OZM {

namespace {
const tDebugSignature kModuleId = 0x281;

void LogFailure(tDebugLevel level, const char* format, const Glib::ustring& path) {
  CDebugMPI debug(kModuleId);
  debug.DebugOut(level, format, path.c_str());
}

// The texts of the four load failures (message texts, not calls).
const char* const kOpenFailed = "CJSonFile::Load() failed to open (filehandle was NULL) mRsrcPath = %s\n";  // px-os-ok
const char* const kNoMemory =
    "CJSonFile::Load() failed to open (could not allocate memory) mRsrcPath = %s\n";  // px-os-ok
const char* const kShortRead =
    "CJSonFile::Load() failed to open (buffer size does not match reported size) mRsrcPath = %s\n";  // px-os-ok
const char* const kParseFailed =
    "CJSonFile::Load() failed to open (JSON parser reported an error) mRsrcPath = %s\n";  // px-os-ok
const char* const kTooLarge =
    "CJSonFile::Load() failed to open (larger than 536870912 bytes) mRsrcPath = %s\n";  // px-os-ok
const char* const kValuesTooLarge =
    "CJSonFile::Load() failed to open (its values would take more than %zu bytes) mRsrcPath = %s\n";  // px-os-ok
const char* const kNotAFile = "CJSonFile::Save() left %s as it is: it is not a regular file\n";
const char* const kRefused = "CJSonFile::Save() left %s as it is: Load could not read it whole\n";

// A name that holds nothing (or whose folder is missing) is a document still to be made; any
// other failure to open leaves a file that must not be replaced by what this object holds.
bool OpenFoundNothing(int error) { return error == ENOENT || error == ENOTDIR; }

bool MayCreate(const char* path) {
  struct stat info;
  if (pxos::Stat(path, &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && info.st_size == 0;
}

// A FIFO, a device or a folder at the name (or a link to one) holds no document this object
// wrote: it is not replaced. A missing name or a regular file is.
bool HoldsOtherThanAFile(const char* path) {
  struct stat info;
  if (pxos::Stat(path, &info) != 0) return errno != ENOENT;
  return !S_ISREG(info.st_mode);
}

// Nothing at all stands at the name, not even a link: what a refusal protected is gone. Looked
// at without opening anything, so a FIFO there is not joined.
bool NameHoldsNothing(const char* path) {
  struct stat info;
  return pxos::Lstat(path, &info) != 0 && errno == ENOENT;
}

void LogValuesRefused(const Glib::ustring& path, size_t bound) {
  CDebugMPI debug(kModuleId);
  debug.DebugOut(kDbgLvlImportant, kValuesTooLarge, bound, path.c_str());
}

void CreateEmptyDocument(const char* path) {
  FILE* stream = fopenAtomic(path, "w");
  if (stream == nullptr) return;
  // A failed write sets the stream's error flag: the close then keeps nothing.
  fwrite("{}\r\n", 1, 4, stream);
  fcloseAtomic(stream);
}
}  // namespace

CJSonFile::CJSonFile(const Glib::ustring& path, unsigned char createIfMissing)
    : mRsrcPath(path), mCreateIfMissing(createIfMissing), mRoot(nullValue), mRefused(false) {}

CJSonFile::CJSonFile(const Glib::ustring& folder, const Glib::ustring& fileName, unsigned char createIfMissing)
    : mRsrcPath(folder + fileName), mCreateIfMissing(createIfMissing), mRoot(nullValue), mRefused(false) {}

CJSonFile::CJSonFile() : mRsrcPath(""), mCreateIfMissing(0), mRoot(objectValue), mRefused(false) {}

CJSonFile::~CJSonFile() {}

uint32_t CJSonFile::Load() {
  if (mRsrcPath.empty()) return 1;
  mRefused = false;
  const char* path = mRsrcPath.c_str();
  // Only a regular file opens: a FIFO, a device or a folder at the name fails as a file that
  // cannot be opened, instead of blocking the open or reading without end.
  struct stat info;
  FILE* file = pxos::FopenRegular(path, &info);
  // With the flag an empty file counts as missing: it is what a creation cut short leaves.
  if (file != nullptr && mCreateIfMissing != 0 && info.st_size == 0) {
    fclose(file);
    file = nullptr;
  }
  if (file == nullptr) {
    if (mCreateIfMissing == 0) {
      mRefused = !OpenFoundNothing(errno);
      LogFailure(kDbgLvlImportant, kOpenFailed, mRsrcPath);
      return 1;
    }
    // Created only when absent or empty: a file that exists but failed to open keeps its
    // document. Atomically, so that a crash or a full disk never leaves a cut file behind.
    if (MayCreate(path)) CreateEmptyDocument(path);
    file = pxos::FopenRegular(path, &info);
    if (file == nullptr) {
      mRefused = !OpenFoundNothing(errno);
    } else if (info.st_size == 0) {
      fclose(file);
      file = nullptr;
    }
    if (file == nullptr) {
      LogFailure(kDbgLvlImportant, kOpenFailed, mRsrcPath);
      return 1;
    }
  }

  // No more than the size the open found is read: a file that grows meanwhile reads as it was.
  // A file past the bound is refused before anything of it is read.
  const off_t size = info.st_size;
  if (size > 0 && static_cast<uint64_t>(size) > kMaxFileBytes) {
    fclose(file);
    LogFailure(kDbgLvlImportant, kTooLarge, mRsrcPath);
    mRefused = true;
    return 1;
  }
  char* buffer = size >= 0 ? static_cast<char*>(malloc(static_cast<size_t>(size) + 1)) : nullptr;
  if (buffer == nullptr) {
    fclose(file);
    LogFailure(kDbgLvlImportant, kNoMemory, mRsrcPath);
    mRefused = true;
    return 1;
  }
  if (fread(buffer, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
    free(buffer);
    fclose(file);
    LogFailure(kDbgLvlImportant, kShortRead, mRsrcPath);
    mRefused = true;
    return 1;
  }
  buffer[size] = '\0';
  // The text ends at the first NUL byte of the file. The text and the values it makes stay
  // within the most a document may take.
  Reader reader;
  const size_t bound = std::min(Reader::kMaxMemory, static_cast<size_t>(kMaxFileBytes - static_cast<uint64_t>(size)));
  reader.setMemoryBound(bound);
  bool parsed = reader.parse(buffer, buffer + strlen(buffer), mRoot);
  free(buffer);
  fclose(file);
  if (!parsed) {
    mRefused = reader.passedMemoryBound();
    if (mRefused) {
      LogValuesRefused(mRsrcPath, bound);
    } else {
      LogFailure(kDbgLvlCritical, kParseFailed, mRsrcPath);
    }
    Value empty(objectValue);
    mRoot.swap(empty);
    return 1;
  }
  return 0;
}

uint32_t CJSonFile::Save() {
  if (mRsrcPath.empty()) return static_cast<uint32_t>(kPermissionsErr);
  // A refused file is left only while it is there; a name emptied since saves as a missing
  // document would.
  if (mRefused && !NameHoldsNothing(mRsrcPath.c_str())) {
    LogFailure(kDbgLvlImportant, kRefused, mRsrcPath);
    return static_cast<uint32_t>(kPermissionsErr);
  }
  if (HoldsOtherThanAFile(mRsrcPath.c_str())) {
    LogFailure(kDbgLvlImportant, kNotAFile, mRsrcPath);
    return static_cast<uint32_t>(kPermissionsErr);
  }
  FastWriter writer;
  const uint32_t saved = SaveText(mRsrcPath, writer.write(mRoot).raw());
  if (saved == 0) mRefused = false;  // the file there now is this document's
  return saved;
}

uint32_t CJSonFile::SaveText(const Glib::ustring& path, const std::string& text) {
  if (path.empty()) return static_cast<uint32_t>(kPermissionsErr);
  FILE* stream = fopenAtomic(path.c_str(), "w");
  if (stream == nullptr) return static_cast<uint32_t>(kPermissionsErr);
  // A failed write leaves the stream's error flag set, and the atomic close then keeps the
  // old file instead of committing a partial one.
  bool written =
      fwrite(text.data(), 1, text.size(), stream) == text.size() && fputc('\n', stream) != EOF && !ferror(stream);
  int closed = fcloseAtomic(stream);
  if (!written || closed != 0) return static_cast<uint32_t>(kPermissionsErr);
  return 0;
}

}  // namespace OZM
