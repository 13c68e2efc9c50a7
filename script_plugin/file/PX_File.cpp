// PX.File objects: construction from (path, mode), close, write and read. Handlers find their
// object in the call's native-instance word (0 when the script made it without arguments).
#include "file/PX_File.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

#include "entry/PluginDebug.h"
#include "file/AtomicFile.h"
#include "pxos/FileSystem.h"
#include "values/ScriptText.h"

namespace {
PX_File* Self(FnInfo* fn) { return static_cast<PX_File*>(fn->mNativeInstance); }

void SetFileBadArgument(FnInfo* fn) { fn->mExtension->SetSpecial(fn->mExtension, fn->mResult, kExtSpecialBadArgument); }

// "r", "rb", "rt" and the like: the file is only read.
bool IsReadOnlyMode(const char* mode) { return mode[0] == 'r' && std::strchr(mode, '+') == nullptr; }

// Only a regular file is read: a FIFO would block the script's call, a device feed it without
// end, and a folder holds no lines. The stream takes the script's mode as fdopen reads it.
FILE* OpenForReading(const char* path, const char* mode) {
  const int fd = pxos::OpenRegular(path);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) close(fd);
  return file;
}
}  // namespace

PX_File::PX_File(char* path, const char* mode) {
  if (path != nullptr) mPath = path;
  if (path == nullptr || path[0] == '\0' || mode == nullptr || mode[0] == '\0') {
    debugMPI_.DebugOut(kPluginError, "PX_File::PX_File: bad values passed to the constructor\n");
    return;
  }
  if (IsAtomicMode(mode)) {
    mAtomic = new CAtomicFile(path, mode);  // held also when its shadow did not open
    return;
  }
  // A writer opens what the standard open would, but never waits on a FIFO without a reader.
  mFile = IsReadOnlyMode(mode) ? OpenForReading(path, mode) : pxos::FopenNamed(path, mode);
  if (mFile == nullptr) debugMPI_.DebugOut(kPluginError, "Failed to open the file: %s\n", path);
}

PX_File::~PX_File() {
  if (mFile != nullptr) fclose(mFile);
  delete mAtomic;  // commits what the script wrote and never closed
}

void PX_File::Constructor(FnInfo* fn) {
  fn->mNativeInstance = nullptr;
  if (fn->mArgCount < 2) return;
  ScriptText path(fn->mExtension, fn->mArgs[0]);
  ScriptText mode(fn->mExtension, fn->mArgs[1]);
  fn->mNativeInstance = new PX_File(const_cast<char*>(path.get()), mode.get());
}

void PX_File::Destructor(FnInfo* fn) {
  delete Self(fn);
  fn->mNativeInstance = nullptr;
}

void PX_File::close(FnInfo* fn) {
  PX_File* self = Self(fn);
  if (self == nullptr) {
    debugMPI_.DebugOut(kPluginError, "ERROR:  PX_File::close\n");
  } else if (self->mFile != nullptr) {
    fclose(self->mFile);
    self->mFile = nullptr;
  } else if (self->mAtomic != nullptr) {
    self->mAtomic->close();
    delete self->mAtomic;
    self->mAtomic = nullptr;
  } else {
    debugMPI_.DebugOut(kPluginWarning, "WARNING:  PX_File::close called on a file already closed: %s\n",
                       self->mPath.c_str());
  }
}

// The text whole, and a line break for writeline. A writer whose shadow did not open takes
// nothing: that is reported like a closed file.
void PX_File::Put(FnInfo* fn, const char* error, bool newline) {
  if (fn->mArgCount < 1) return;
  ScriptText text(fn->mExtension, fn->mArgs[0]);
  const char* bytes = text.get() != nullptr ? text.get() : "";
  const unsigned size = static_cast<unsigned>(strlen(bytes));
  PX_File* self = Self(fn);
  if (self != nullptr && self->mFile != nullptr) {
    fwrite(bytes, 1, size, self->mFile);
    if (newline) fputc('\n', self->mFile);
  } else if (self != nullptr && self->mAtomic != nullptr && self->mAtomic->IsOpen()) {
    self->mAtomic->write(bytes, 1, size);
    if (newline) self->mAtomic->write("\n", 1, 1);
  } else {
    debugMPI_.DebugOut(kPluginError, "%s", error);
  }
}

void PX_File::write(FnInfo* fn) { Put(fn, "ERROR:  PX_File::write\n", false); }

void PX_File::writeline(FnInfo* fn) { Put(fn, "ERROR:  PX_File::writeline\n", true); }

void PX_File::read(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  int count = 0;
  if (fn->mArgCount >= 1) {
    ext->GetInt(ext, fn->mArgs[0], &count);
    if (count < 0) {
      debugMPI_.DebugOut(kPluginError,
                         "WARNING:  PX_File::read: negative value passed as size parameter: %d, resetting to 0\n",
                         count);
      count = 0;
    }
  }
  PX_File* self = Self(fn);
  if (self == nullptr || self->mFile == nullptr) {
    debugMPI_.DebugOut(kPluginError, "ERROR:  PX_File::read\n");
    SetFileBadArgument(fn);
    return;
  }
  size_t size = static_cast<size_t>(count);
  if (count == 0) {  // the rest of the file, at most the whole size of the file opened
    struct stat st;
    if (fstat(fileno(self->mFile), &st) != 0) {
      debugMPI_.DebugOut(kPluginError, "ERROR:  PX_File::read - could not stat the file: %s\n", self->mPath.c_str());
      return;
    }
    size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  }
  char* buffer = static_cast<char*>(calloc(size + 1, 1));
  if (buffer == nullptr) {
    debugMPI_.DebugOut(kPluginError, "ERROR:  PX_File::read - memory error\n");
    return;
  }
  fread(buffer, 1, size, self->mFile);
  ext->SetString(ext, fn->mResult, buffer);
  free(buffer);
}

// A last line without a line break is still a line; null means nothing was left to read.
void PX_File::readline(FnInfo* fn) {
  PX_File* self = Self(fn);
  if (self == nullptr || self->mFile == nullptr) {
    debugMPI_.DebugOut(kPluginError, "ERROR:  PX_File::readline\n");
    SetFileBadArgument(fn);
    return;
  }
  ExtensionInterface* ext = fn->mExtension;
  char line[1024];
  if (fgets(line, sizeof(line), self->mFile) != nullptr) {
    ext->SetString(ext, fn->mResult, line);
  } else if (feof(self->mFile)) {
    ext->SetSpecial(ext, fn->mResult, kExtSpecialNull);
  } else {
    debugMPI_.DebugOut(kPluginError, "ERROR:  PX_File::readline - fgets failed\n");
    SetFileBadArgument(fn);
  }
}
