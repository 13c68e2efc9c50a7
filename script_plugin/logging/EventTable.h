// The event classes as one table: script class, native name, argument kinds and the record
// made from the arguments.
#pragma once
#include <SparvoJSON/LogData.h>

struct EventArgs {
  int ints[2];           // the int arguments in order (missing: 0)
  const char* texts[3];  // the text arguments in order (missing: "null")
};

struct EventRow {
  const char* nativeName;                 // "PX_Logging_CHintRequest"
  const char* kinds;                      // one letter per argument: 'i' int, 't' text
  CLogData* (*make)(const EventArgs& a);  // the record, narrowed to its fields' widths
};

// In registration order of the event classes.
extern const EventRow kEventRows[];
