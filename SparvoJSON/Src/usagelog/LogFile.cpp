// Usage log: the three logs, profile selection, appending within the common cap, headers.
#include <SparvoJSON/LogFile.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogHeader.h>
#include <SparvoJSON/SystemData.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "baseutils/BoundedLock.h"
#include "baseutils/FdTransfer.h"
#include "pxos/FileSystem.h"
#include "usagelog/AssertLogSink.h"
#include "usagelog/LogTail.h"

using namespace Plovix::Tessel;
using SparvoInternal::LogCodeScope;

CLogFile* CLogFile::mpInstance = nullptr;

namespace {

const uint32_t kTotalTop = 0xFFFFFFFFu;

void Report(char const* format, char const* path = nullptr) {
  CDebugMPI debug(0);
  if (path != nullptr)
    debug.DebugOut(kDbgLvlNoteable, format, path);
  else
    debug.DebugOut(kDbgLvlNoteable, "%s", format);
}

char const* const kResourceMessages[CLogFile::kNumLogs] = {
    "Fatal Logging Error; logging will halt. Error finding the log resource 0: %s\n",
    "Fatal Logging Error; logging will halt. Error finding the log resource 1: %s\n",
    "Fatal Logging Error; logging will halt. Error finding the log resource 2: %s\n",
};

// Header platform code of a platform type; Kobi devices have a serial number of their own.
unsigned short PlatformCode(BaseUtils::tPlatformType type) {
  switch (type) {
    case BaseUtils::kPlatformTypeKobi: return 4;
    case BaseUtils::kPlatformTypeTamsel: return 10;
    case BaseUtils::kPlatformTypeBremona: return 11;
    case BaseUtils::kPlatformTypeTuva: return 10;
    case BaseUtils::kPlatformTypeVestrima: return 11;
    default: return 0;
  }
}

}  // namespace

CLogFile* CLogFile::Instance() {
  if (mpInstance == nullptr) mpInstance = new CLogFile();
  return mpInstance;
}

void CLogFile::Destroy() {
  delete mpInstance;
  mpInstance = nullptr;
}

CLogFile::CLogFile() : mTotalSize(0), mCurrentProfile(kLoggingProfileUnset), mFileName("profile.log") {
  LogCodeScope scope;
  BaseUtils* utils = BaseUtils::Instance();
  for (int slot = 0; slot < kNumLogs; ++slot) {
    mpFile[slot] = nullptr;
    mTailChecked[slot] = false;
    mHalted[slot] = false;
    mKnownEnd[slot] = 0;
    mLogPath[slot] = CSystemData::Instance()->GetDataProfileLogPath(static_cast<tPlayerID>(slot));
  }
  // A slot without a log folder gets no file: a bare name would land in the working folder.
  for (int slot = 0; slot < kNumLogs; ++slot) {
    const Glib::ustring path = mLogPath[slot] + mFileName;
    if (!mLogPath[slot].empty() && !utils->FileExists(path)) utils->CreateFile(path);
  }
  for (int slot = 0; slot < kNumLogs; ++slot) {
    const Glib::ustring path = mLogPath[slot] + mFileName;
    if (!mLogPath[slot].empty()) mpFile[slot] = pxos::FopenWritable(path.c_str(), "rb+");
    if (mpFile[slot] == nullptr) Report(kResourceMessages[slot], path.c_str());
  }
  for (int slot = 0; slot < kNumLogs; ++slot) InitLogFile(mpFile[slot], static_cast<tPlayerID>(slot));
  uint64_t total = 0;
  for (int slot = 0; slot < kNumLogs; ++slot) total += static_cast<uint64_t>(FileSize(mpFile[slot]));
  mTotalSize = total > kTotalTop ? kTotalTop : static_cast<uint32_t>(total);
  for (int slot = 0; slot < kNumLogs; ++slot) {
    if (mpFile[slot] != nullptr) fclose(mpFile[slot]);
    mpFile[slot] = nullptr;
  }
}

CLogFile::~CLogFile() {
  for (int slot = 0; slot < kNumLogs; ++slot) {
    if (mpFile[slot] != nullptr) fclose(mpFile[slot]);
  }
}

void CLogFile::SetCurrentProfile(tLoggingProfile profile) {
  if (profile > 2) {
    Report("Fatal Logging Error, current profile set to out of range value.  Logging will halt.\n");
    return;
  }
  mCurrentProfile = profile;
  if (profile >= 0 && profile < kNumLogs) CheckTail(profile);
}

void CLogFile::CheckTail(int slot) {
  if (mLogPath[slot].empty()) return;
  LogCodeScope scope;
  const Glib::ustring path = mLogPath[slot] + mFileName;
  TakeCheck(slot, SparvoInternal::RepairLogTail(path.c_str(), kMaxTotalSize));
}

void CLogFile::TakeCheck(int slot, const SparvoInternal::LogTailCheck& check) {
  const Glib::ustring path = mLogPath[slot] + mFileName;
  mKnownEnd[slot] = check.end;
  CDebugMPI debug(0);
  switch (check.tail) {
    case SparvoInternal::LogTail::kShort: {
      // Cut short while it was being made: it gets its header before any record.
      FILE* stream = pxos::FopenWritable(path.c_str(), "rb+");
      InitLogFile(stream, static_cast<tPlayerID>(slot));
      mKnownEnd[slot] = static_cast<uint64_t>(FileSize(stream));
      if (stream != nullptr) fclose(stream);
      break;
    }
    case SparvoInternal::LogTail::kCut:
      Report("Logging: a partly written record was cut off the end of %s\n", path.c_str());
      break;
    case SparvoInternal::LogTail::kUncut:
      Report("Fatal Logging Error. A partly written record could not be removed from %s\n", path.c_str());
      break;
    default: break;
  }
  if (check.damaged != 0) {
    debug.DebugOut(kDbgLvlNoteable,
                   "Logging: %llu damaged bytes at offset %llu of %s are kept and skipped; whole records follow "
                   "them\n",
                   static_cast<unsigned long long>(check.damageRun), static_cast<unsigned long long>(check.damageAt),
                   path.c_str());
  }
  if (check.damaged > check.damageRun) {
    debug.DebugOut(kDbgLvlNoteable, "Logging: %llu more damaged bytes in %llu places after it are kept and skipped\n",
                   static_cast<unsigned long long>(check.damaged - check.damageRun),
                   static_cast<unsigned long long>(check.runs - 1));
  }
  if (check.buriedAt != 0) {
    debug.DebugOut(kDbgLvlNoteable,
                   "Fatal Logging Error. A damaged record at offset %llu of %s claims more bytes than the file has "
                   "and would hide what is appended: it is kept, and logging to it will halt.\n",
                   static_cast<unsigned long long>(check.buriedAt), path.c_str());
  }
  // A record appended after a partial or swallowing one could never be read: none is written.
  mHalted[slot] = check.tail == SparvoInternal::LogTail::kUncut || check.buriedAt != 0;
  mTailChecked[slot] = check.tail != SparvoInternal::LogTail::kUncut;
}

void CLogFile::SetCurrentProfile(tPlayerID player) {
  tLoggingProfile profile = kLoggingProfileUnset;
  if (player >= kPlayerID_0 && player <= kPlayerID_2)
    profile = static_cast<tLoggingProfile>(player);
  else if (player == kPlayerID_GUEST)
    profile = kLoggingProfileGuest;
  SetCurrentProfile(profile);
}

void CLogFile::Append(CLogData& record) {
  CLogDataPack const* pack = record.GetPack();
  if (pack == nullptr || pack->GetData() == nullptr || pack->GetSize() == 0) return;
  if (mCurrentProfile == kLoggingProfileGuest || mCurrentProfile == kLoggingProfileUnset) return;
  LogCodeScope scope;
  // The total counts a record even when it is not written, and stops at its top value.
  const uint32_t size = pack->GetSize();
  mTotalSize = size > kTotalTop - mTotalSize ? kTotalTop : mTotalSize + size;
  if (mTotalSize >= kMaxTotalSize) return;
  if (mCurrentProfile < 0 || mCurrentProfile >= kNumLogs) {
    Report("Fatal Logging Error. CurrentProfile is invalid.");
    return;
  }
  if (mLogPath[mCurrentProfile].empty()) return;
  if (!mTailChecked[mCurrentProfile]) CheckTail(mCurrentProfile);
  const int slot = mCurrentProfile;
  const Glib::ustring path = mLogPath[slot] + mFileName;
  const int fd = mHalted[slot] ? -1 : pxos::OpenWritable(path.c_str(), O_RDWR);
  if (fd >= 0) {
    // Held until the record is whole: a process checking the log's tail meanwhile waits
    // instead of cutting it off. A writer that dies lets go of it; one that hangs is waited
    // for a bounded time, then the record is appended all the same.
    SparvoInternal::LockExclusive(fd);
    off_t end = lseek(fd, 0, SEEK_END);
    if (end >= 0 && static_cast<uint64_t>(end) != mKnownEnd[slot]) {
      // Another writer appended since this one looked: its last record may be partial, and
      // one appended behind it could never be read.
      TakeCheck(slot, SparvoInternal::CheckLogTail(fd, kMaxTotalSize, mKnownEnd[slot]));
      end = lseek(fd, 0, SEEK_END);
    }
    if (!mHalted[slot]) {
      // A write that stops short (a full disk, say) is cut back to the old end, so that no
      // partial record spoils the reading of later ones.
      const size_t done = end >= 0 ? SparvoInternal::WriteFully(fd, pack->GetData(), size) : 0;
      if (done == size) {
        mKnownEnd[slot] = static_cast<uint64_t>(end) + size;
      } else if (end >= 0 && ftruncate(fd, end) != 0) {
        Report("Fatal Logging Error. A partly written record could not be removed from %s\n", path.c_str());
        mTailChecked[slot] = false;
      }
    }
    pxos::Close(fd);
  }
  if (mHalted[slot]) {
    // Each record lost to the halt is told, so that a log that stopped growing is noticed.
    CDebugMPI(0).DebugOut(kDbgLvlNoteable,
                          "Fatal Logging Error. A record of type %u was not appended to %s: logging to it is halted.\n",
                          static_cast<unsigned>(record.GetType()), path.c_str());
  }
}

CLogFile& CLogFile::operator<<(CLogData& record) {
  Append(record);
  return *this;
}

void CLogFile::InitLogFile(FILE* stream, tPlayerID slot) {
  if (stream == nullptr || FileSize(stream) >= static_cast<long>(CLogHeader::kSize)) return;
  LogCodeScope scope;
  BaseUtils* utils = BaseUtils::Instance();
  const BaseUtils::tPlatformType type = utils->GetPlatformType();
  const Glib::ustring serial =
      type == BaseUtils::kPlatformTypeKobi ? utils->GetKobiSerialNumber() : utils->GetSerialNumber();
  CLogHeader header;
  header.SetPlatform(PlatformCode(type));
  header.SetDeviceSerialNum(serial.c_str());
  header.SetLogNum(static_cast<unsigned char>(slot & 0xFF));
  rewind(stream);
  fwrite(header.GetBytes(), 1, CLogHeader::kSize, stream);
  fflush(stream);
  rewind(stream);
  unsigned char stored[CLogHeader::kSize];
  const size_t got = fread(stored, 1, sizeof(stored), stream);
  CLogHeader check(stored, static_cast<int>(got));
  if (!check.IsValid()) Report("Fatal Logging Error. Log file header is invalid. Logging will halt.\n");
}

long FileSize(FILE* stream) {
  if (stream == nullptr) return 0;
  const long position = ftell(stream);
  if (fseek(stream, 0, SEEK_END) != 0) return 0;
  const long size = ftell(stream);
  if (position >= 0) fseek(stream, position, SEEK_SET);
  return size < 0 ? 0 : size;
}

void FileCreate(char const* path) {
  if (path == nullptr) return;
  FILE* stream = pxos::FopenWritable(path, "w");
  if (stream != nullptr) fclose(stream);
}
