// The end of a usage log after a crash: a writer killed in the middle of an append leaves a
// partial last record, which would make every record appended after it unreadable.
#pragma once
#include <cstdint>

namespace SparvoInternal {

enum class LogTail {
  kWhole,    // the last record is whole (or there is none)
  kCut,      // a partial last record was cut off
  kUncut,    // a partial last record is there and could not be cut off
  kShort,    // shorter than a header: the header is still to be written
  kForeign,  // missing, not ours (by its header) or full: left alone
};

// Walks the records of the log at a device path from the header on and cuts a partial last
// record off. The header and whole records are never changed. A log of `longest` bytes or
// more is left alone: it takes no more records anyway.
LogTail RepairLogTail(const char* path, uint64_t longest);

}  // namespace SparvoInternal
