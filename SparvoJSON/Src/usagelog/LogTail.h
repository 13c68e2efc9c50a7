// The end of a usage log after a crash: a writer killed in the middle of an append leaves a
// partial last record, which would make every record appended after it unreadable.
#pragma once
#include <cstdint>

namespace SparvoInternal {

enum class LogTail {
  kWhole,     // the last record is whole (or there is none)
  kCut,       // a partial last record was cut off
  kUncut,     // a partial last record is there and could not be cut off
  kShort,     // shorter than a header: the header is still to be written
  kForeign,   // no log of ours (missing, or its header is not ours): left alone
};

// Walks the records of the log at a device path from the header on and cuts a partial last
// record off. The header and whole records are never changed. `cutBytes` receives the
// number of bytes cut off.
LogTail RepairLogTail(const char* path, uint64_t* cutBytes = nullptr);

}  // namespace SparvoInternal
