// The end of a usage log after a crash: a writer killed in the middle of an append leaves a
// partial last record, which would make every record appended after it unreadable. Damage
// anywhere else is not a writer's doing: its bytes, and every whole record, are kept.
#pragma once
#include <cstdint>

namespace SparvoInternal {

enum class LogTail {
  kWhole,    // nothing partial at the end (or no record at all)
  kCut,      // a partial last record was cut off
  kUncut,    // a partial last record may be there and could not be cut off
  kShort,    // shorter than a header: the header is still to be written
  kForeign,  // missing, not ours (by its header) or full: left alone
};

struct LogTailCheck {
  LogTail tail;
  uint64_t end;        // the size of the log after the check (0 when it could not be read)
  uint64_t damageAt;   // where the first damaged bytes begin (kept and skipped); 0 when none
  uint64_t damageRun;  // how many bytes that first run of damage has
  uint64_t damaged;    // damaged bytes in all
  uint64_t runs;       // runs of damaged bytes between whole records
  uint64_t buriedAt;   // a damaged record whose header claims bytes past the end, so that
                       // what is appended would be read as part of it; 0 when none
};

// Walks the records of the log at a device path from the header on. Cuts only what dying
// writers can leave: where the record lengths walk in step with the records (damage inside a
// record changes no length), whatever that walk does not end on, so that a reader walking the
// lengths reaches what is appended; elsewhere the start of one record, after the header or a
// whole record, whose bytes agree with its kind up to the end. Damaged bytes are kept; the
// fewest bytes are taken as damage that let whole records follow. A log of `longest` bytes or
// more is left alone: it takes no more records anyway.
LogTailCheck RepairLogTail(const char* path, uint64_t longest);

// The same on a log open for reading and writing that the caller has locked. The walk starts
// at `known`, a record start found before (one past the end, or before the first record,
// stands for the header's end).
LogTailCheck CheckLogTail(int fd, uint64_t longest, uint64_t known);

}  // namespace SparvoInternal
