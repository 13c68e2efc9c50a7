// The end of a usage log after a crash: a writer killed in the middle of an append leaves a
// partial last record, which would make every record appended after it unreadable. Damage
// anywhere else is not a writer's doing: its bytes, and every whole record, are kept.
#pragma once
#include <cstdint>

namespace SparvoInternal {

enum class LogTail {
  kWhole,    // the last record is whole (or there is none)
  kCut,      // a partial last record was cut off
  kUncut,    // a partial last record may be there and could not be cut off
  kShort,    // shorter than a header: the header is still to be written
  kForeign,  // missing, not ours (by its header) or full: left alone
  kDamaged,  // bytes no append leaves, kept; a record appended after them can still be found
  kBuried,   // damaged bytes, kept, that claim room past the end: an appended record would be
             // read as part of them
};

struct LogTailCheck {
  LogTail tail;
  uint64_t at;      // kCut: the new end; kDamaged, kBuried: where the damage begins
  uint64_t resume;  // kDamaged, kBuried: where whole records follow it up to the end
};

// Walks the records of the log at a device path from the header on. Cuts only what a dying
// writer can leave: a prefix of one record that no whole record follows. The header and whole
// records are never changed. A log of `longest` bytes or more is left alone: it takes no more
// records anyway.
LogTailCheck RepairLogTail(const char* path, uint64_t longest);

}  // namespace SparvoInternal
