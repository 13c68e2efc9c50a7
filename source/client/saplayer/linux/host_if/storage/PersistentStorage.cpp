// The shared-object store: its root for the current player and title, blob files and the
// running total.
#include "storage/PersistentStorage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <SparvoJSON/SystemData.h>
#include <SparvoJSON/TesselInterface.h>
#include "pxos/FileSystem.h"
#include "storage/FileOperations.h"

char PERSISTENCE_ROOT_DIRECTORY[1024];
char PERSISTENCE_TOTAL_SIZE_FILE[1024];

namespace {
const size_t kMaxPath = 1023;
const char kTotalFile[] = "storage.dat";

// Each "/"-separated segment of the text, empty ones included.
template <typename F>
bool EverySegment(const char* text, F ok) {
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == '/' || *p == '\0') {
      if (!ok(std::string(start, p))) return false;
      if (*p == '\0') return true;
      start = p + 1;
    }
  }
}

bool NotDots(const std::string& segment) { return segment != "." && segment != ".."; }

bool WriteAll(int fd, const unsigned char* data, size_t size, size_t* written) {
  *written = 0;
  while (*written < size) {
    const ssize_t n = write(fd, data + *written, size - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    *written += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

PersistentStorage::PersistentStorage(unsigned long, unsigned long) : mRoot(PERSISTENCE_ROOT_DIRECTORY) {
  CSystemData* data = CSystemData::Instance();
  const Glib::ustring package = data->GetCurrentGamePackageID();
  // A title without a package id keeps its shared objects in the player's own folder; one whose
  // id is not one folder name gets no store rather than that folder or another's.
  const std::string& id = package.raw();
  const bool named = id.empty() || (id.find('/') == std::string::npos && NotDots(id));
  const std::string local = named ? data->GetLocalDataPath(data->GetCurrentPlayerID(), package).raw() : std::string();
  const std::string root = local.empty() ? std::string() : local + "/" + "sharedobjects";
  const std::string total = root + "/" + kTotalFile;
  // A root that does not fit stays empty: every request then fails instead of landing elsewhere.
  if (root.empty() || total.size() > kMaxPath) {
    PERSISTENCE_ROOT_DIRECTORY[0] = '\0';
    PERSISTENCE_TOTAL_SIZE_FILE[0] = '\0';
    return;
  }
  memcpy(PERSISTENCE_ROOT_DIRECTORY, root.c_str(), root.size() + 1);
  memcpy(PERSISTENCE_TOTAL_SIZE_FILE, total.c_str(), total.size() + 1);
  if (pxos::Mkdir(mRoot, 0777) != 0 && errno != EEXIST && FileOperations::MakeDir(mRoot) != 0) perror("Error : ");
}

bool PersistentStorage::IsSafeLocation(const char* nameSpace, const char* name) {
  if (nameSpace == nullptr || name == nullptr || *name == '\0') return false;
  if (!EverySegment(nameSpace, NotDots) || !EverySegment(name, NotDots)) return false;
  // A namespace of nothing but separators puts the blob beside the running total.
  const bool atRoot = strspn(nameSpace, "/") == strlen(nameSpace);
  return !(atRoot && strcmp(name, kTotalFile) == 0);
}

bool PersistentStorage::PathOf(const char* nameSpace, const char* name, std::string* out) const {
  if (mRoot[0] == '\0' || nameSpace == nullptr) return false;
  std::string path = std::string(mRoot) + "/" + nameSpace;
  if (name != nullptr) path += std::string("/") + name;
  if (path.size() > kMaxPath) return false;
  *out = path;
  return true;
}

PersistentStorageNode* PersistentStorage::GetNode(const char* nameSpace, const char* name) {
  std::string folder;
  std::string blob;
  if (name == nullptr || !PathOf(nameSpace, nullptr, &folder) || !PathOf(nameSpace, name, &blob)) return nullptr;
  struct stat st;
  if (pxos::Stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return nullptr;
  } else if (FileOperations::MakeDir(folder.c_str()) != 0) {
    return nullptr;
  }
  return new PersistentStorageNode(nameSpace, name);
}

bool PersistentStorage::BlobSize(const char* nameSpace, const char* name, unsigned long* size) const {
  std::string path;
  if (!PathOf(nameSpace, name, &path)) return false;
  struct stat st;
  if (pxos::Stat(path.c_str(), &st) != 0) {
    *size = 0;
    return errno == ENOENT;
  }
  // A folder, a FIFO or a device at the name is no blob and has no size to tell; neither has a
  // file too large for the answer's field.
  *size = 0;
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > ULONG_MAX) return false;
  *size = static_cast<unsigned long>(st.st_size);
  return true;
}

// Counted with full paths: the working directory of the process is left alone.
int PersistentStorage::GetNameSpaceDataSize(const char* nameSpace, unsigned long* out) const {
  std::string folder;
  if (out == nullptr || !PathOf(nameSpace, nullptr, &folder)) return 0;
  DIR* dir = pxos::Opendir(folder.c_str());
  if (dir == nullptr) return 0;
  unsigned long sum = 0;
  while (dirent* entry = readdir(dir)) {
    const std::string path = folder + "/" + entry->d_name;
    struct stat st;
    if (pxos::Stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) sum += static_cast<unsigned long>(st.st_size);
  }
  closedir(dir);
  *out = sum;
  return 1;
}

int32_t PersistentStorage::Total() {
  if (mTotal >= 0) return mTotal;
  mTotal = 0;
  // Anything but a regular file there (a FIFO would block every save) is not read: the total
  // then starts at 0 and is kept in memory only, as is one whose file is there but unreadable.
  const int fd = pxos::OpenRegular(PERSISTENCE_TOTAL_SIZE_FILE);
  mTotalUnread = fd < 0 && errno != ENOENT;
  if (fd < 0) return mTotal;
  unsigned char bytes[4];
  if (read(fd, bytes, 4) == 4) {
    mTotal = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                  uint32_t{bytes[3]} << 24);
  }
  close(fd);
  return mTotal;
}

void PersistentStorage::ChangeTotal(long delta) {
  mTotal = static_cast<int32_t>(Total() + delta);
  // A total that could not be read is not replaced by a guess while it is there; once its name
  // holds nothing, the total is written as for a missing file.
  struct stat seen;
  if (mTotalUnread && !(pxos::Lstat(PERSISTENCE_TOTAL_SIZE_FILE, &seen) != 0 && errno == ENOENT)) return;
  const uint32_t value = static_cast<uint32_t>(mTotal);
  const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  const int fd = pxos::OpenWritable(PERSISTENCE_TOTAL_SIZE_FILE, O_WRONLY | O_CREAT | O_TRUNC, 0664);
  if (fd < 0) return;
  mTotalUnread = false;  // the file there now is this store's
  size_t written = 0;
  if (!WriteAll(fd, bytes, sizeof bytes, &written)) perror(PERSISTENCE_TOTAL_SIZE_FILE);
  close(fd);
}

bool PersistentStorage::WriteBlob(const char* nameSpace, const char* name, const unsigned char* data,
                                  unsigned long size) {
  std::string path;
  if (!PathOf(nameSpace, name, &path)) return false;
  unsigned long old = 0;
  BlobSize(nameSpace, name, &old);
  // The new bytes go beside the old ones and replace them only when whole: a full disk or a
  // failed write leaves the previous save as it was.
  FILE* stream = CTesselInterface::FOpenAtomic(path.c_str(), "wb");
  if (stream == nullptr) {
    perror("\nWrite Failed\n");
    return false;
  }
  const bool written = size == 0 || fwrite(data, 1, size, stream) == size;
  // A short write leaves the stream's error flag set, and the close then keeps the old file.
  if (CTesselInterface::FCloseAtomic(stream) != 0 || !written) return false;
  // Blobs are 0664 as the process's umask leaves it; the replacement was made 0666 less that mask.
  struct stat st;
  if (pxos::Stat(path.c_str(), &st) == 0) pxos::Chmod(path.c_str(), st.st_mode & 0664);
  ChangeTotal(static_cast<long>(size) - static_cast<long>(old));
  return true;
}

bool PersistentStorage::DeleteBlob(const char* nameSpace, const char* name) {
  std::string path;
  unsigned long old = 0;
  if (!PathOf(nameSpace, name, &path)) return false;
  BlobSize(nameSpace, name, &old);
  if (pxos::Unlink(path.c_str()) != 0) return false;
  ChangeTotal(-static_cast<long>(old));
  return true;
}
