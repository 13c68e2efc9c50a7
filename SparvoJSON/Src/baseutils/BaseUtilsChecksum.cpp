// CRC-32 of files and folder trees, and the 4-byte checksum files.
#include <SparvoJSON/BaseUtils.h>
#include "baseutils/FdTransfer.h"
#include "baseutils/LittleEndian.h"
#include "baseutils/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/crc.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

namespace {

// Large reads keep the CRC loop busy; the result does not depend on the piece size.
const size_t kReadPiece = 64 * 1024;
const size_t kChecksumFileSize = 4;

bool EndsWithCrc(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && path.compare(dot, std::string::npos, ".crc") == 0;
}

// Walks folders depth first in the file system's entry order and feeds file bytes to one
// CRC-32 register.
class ChecksumWalk {
 public:
  ChecksumWalk() : mBuffer(new unsigned char[kReadPiece]) {}

  uint32_t Checksum() const { return mCrc.checksum(); }

  void FeedFolder(const std::string& folder, const struct stat& folderStat, BaseUtils::tFileSelect select) {
    // A link back to a folder we are inside would walk forever.
    const std::pair<dev_t, ino_t> id(folderStat.st_dev, folderStat.st_ino);
    for (const auto& open : mOpenFolders) {
      if (open == id) return;
    }
    mOpenFolders.push_back(id);
    BaseUtils::Instance()->EnumFolder(Glib::ustring(folder), FeedEntry, select, this);
    mOpenFolders.pop_back();
  }

  void FeedFile(const std::string& path) {
    if (EndsWithCrc(path)) return;
    // Devices, pipes, sockets and folders have no fixed contents (and may block or never end).
    const int fd = pxos::OpenRegular(path.c_str());
    if (fd < 0) {
      ReportUnreadable(path);
      return;
    }
    for (ssize_t n; (n = SparvoInternal::ReadSome(fd, mBuffer.get(), kReadPiece)) > 0;) {
      mCrc.process_bytes(mBuffer.get(), static_cast<size_t>(n));
    }
    ::close(fd);
  }

 private:
  // The folder walk's callback: folders are walked whole, other entries fed as files.
  static unsigned char FeedEntry(Glib::ustring const& path, void* data) {
    ChecksumWalk* walk = static_cast<ChecksumWalk*>(data);
    struct stat st;
    if (pxos::Stat(path.c_str(), &st) != 0) return 1;
    if (S_ISDIR(st.st_mode)) {
      // A linked folder is not below this one: walking it would feed other trees, as often as
      // links lead there (32 links can make 2^16 paths to one file).
      if (SparvoInternal::IsLink(path.raw())) return 1;
      walk->FeedFolder(path.raw(), st, BaseUtils::kSelectAll);
    } else {
      walk->FeedFile(path.raw());
    }
    return 1;
  }

  static void ReportUnreadable(const std::string& path) {
    CDebugMPI debug(0);
    debug.DebugOut(kDbgLvlNoteable, "CalculateChecksumHelper unable to open file %s\n", path.c_str());
  }

  boost::crc_32_type mCrc;
  std::unique_ptr<unsigned char[]> mBuffer;
  std::vector<std::pair<dev_t, ino_t>> mOpenFolders;  // the folders on the current walk path
};

}  // namespace

unsigned long BaseUtils::CalculateChecksum(Glib::ustring const& path, tFileSelect select) {
  ChecksumWalk walk;
  const std::string& raw = path.raw();
  struct stat st;
  if (pxos::Stat(raw.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    walk.FeedFolder(raw, st, select);
  } else {
    walk.FeedFile(raw);
  }
  return walk.Checksum();
}

unsigned long BaseUtils::ReadChecksum(Glib::ustring const& path) {
  const int fd = pxos::OpenRegular(path.c_str());
  if (fd < 0) {
    Trace("BaseUtils::ReadChecksum unable to open file %s\n", path.c_str());
    return 0;
  }
  unsigned char bytes[kChecksumFileSize];
  const size_t got = SparvoInternal::ReadFully(fd, bytes, sizeof(bytes));
  ::close(fd);
  if (got != sizeof(bytes)) {
    // A cut file holds no value; a partial word would be a wrong one.
    Trace("BaseUtils::ReadChecksum short file %s\n", path.c_str());
    return 0;
  }
  return SparvoInternal::LoadLE32(bytes);
}

bool BaseUtils::WriteChecksum(Glib::ustring const& path, unsigned long value) {
  const int fd = pxos::OpenWritable(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    Trace("BaseUtils::WriteChecksum unable to open file %s\n", path.c_str());
    return false;
  }
  unsigned char bytes[kChecksumFileSize];
  SparvoInternal::StoreLE32(bytes, static_cast<uint32_t>(value));
  const size_t put = SparvoInternal::WriteFully(fd, bytes, sizeof(bytes));
  const bool closed = ::close(fd) == 0;
  if (put != sizeof(bytes) || !closed) {
    Trace("BaseUtils::WriteChecksum unable to write file %s\n", path.c_str());
    return false;
  }
  return true;
}
