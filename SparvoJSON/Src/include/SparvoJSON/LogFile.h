// CLogFile: the process-wide writer of the three per-player usage logs (profile.log), each
// a 104-byte header followed by records. Records are dropped for the guest, while no player
// is selected, and once the three logs together reach their common cap.
#pragma once
#include <SparvoJSON/LogData.h>
#include <SparvoJSON/PlayerID.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include <cstdio>

// Which slot's log receives records: 0, 1 or 2, or one of the two values below. A plain
// signed number, so that it stays apart from tPlayerID in overloads.
typedef int32_t tLoggingProfile;
const tLoggingProfile kLoggingProfileGuest = -1;  // nothing is logged
const tLoggingProfile kLoggingProfileUnset = -2;  // nothing is logged

namespace SparvoInternal {
struct LogTailCheck;
}

class SPARVOJSON_API CLogFile {
 public:
  // Bytes the three logs may hold together; a record that would reach it is dropped.
  static const uint32_t kMaxTotalSize = 1024000u;
  static const int kNumLogs = 3;

  // The one writer, made on the first call (no lock: the framework makes it at start-up); Destroy
  // deletes it.
  static CLogFile* Instance();
  static void Destroy();
  static CLogFile* mpInstance;

  // Stores any value up to 2; a larger one is refused and the profile stays.
  void SetCurrentProfile(tLoggingProfile profile);
  // 0 to 2 select that slot, the guest selects -1, any other id -2.
  void SetCurrentProfile(tPlayerID player);
  tLoggingProfile GetCurrentProfile() const { return mCurrentProfile; }
  bool IsProfileSet() const { return mCurrentProfile != kLoggingProfileUnset; }

  // Writes the record at the end of the selected slot's log; the record stays the caller's.
  void Append(CLogData& record);
  CLogFile& operator<<(CLogData& record);

  // The start-up records (clock and base package) in all three logs; leaves the profile unset.
  void LogInitialLogData();
  // Gives an open log shorter than a header its header for the slot; a longer one is left alone.
  void InitLogFile(FILE* stream, tPlayerID slot);

 private:
  CLogFile();
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;
  // Cuts a partial last record (left by a writer that died) off the slot's log; damage is kept
  // and reported, and halts appending where it would hide what is appended.
  void CheckTail(int slot);
  // Reports what a check of the slot's log found and keeps its outcome.
  void TakeCheck(int slot, const SparvoInternal::LogTailCheck& check);

  FILE* mpFile[kNumLogs];  // open only while the object is constructed
  uint32_t mTotalSize;     // never wraps: held at its top value
  tLoggingProfile mCurrentProfile;
  Glib::ustring mFileName;
  Glib::ustring mLogPath[kNumLogs];
  bool mTailChecked[kNumLogs];   // since this object exists, with nothing partial left
  bool mHalted[kNumLogs];        // by the last check: what is appended could not be read back
  uint64_t mKnownEnd[kNumLogs];  // where the log ended when this writer last looked
};

// Size of an open stream in bytes (its position is kept); 0 for a null stream.
SPARVOJSON_API long FileSize(FILE* stream);
// Creates an empty file at a device path; nothing for a null path.
SPARVOJSON_API void FileCreate(char const* path);
