// Time entries: UTC and local conversions, the time stamp, and date and time-of-day texts.
#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <hostif/HostIfExports.h>
#include "library/SIInterface.h"

// Seconds added when converting UTC to local and subtracted when converting back; while it is 0,
// both conversions return their input unchanged.
int SIInterface::secDiffFromUTC = 0;

const char* monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {
// Joins the two 32-bit halves: mHigh 1 and mLow 5 give 4294967301.
uint64_t Value(const FI_LargeInteger* v) { return (static_cast<uint64_t>(v->mHigh) << 32) | v->mLow; }

void Store(FI_LargeInteger* out, uint64_t v) {
  out->mLow = static_cast<uint32_t>(v);
  out->mHigh = static_cast<uint32_t>(v >> 32);
}

// Milliseconds broken down as UTC; false for a time the calendar cannot hold.
bool BreakDown(const FI_LargeInteger* time, struct tm* out) {
  // The milliseconds are cut to whole seconds; gmtime_r fails when the year cannot fit in struct
  // tm.
  time_t seconds = static_cast<time_t>(Value(time) / 1000);
  return gmtime_r(&seconds, out) != nullptr;
}
}  // namespace

short SIInterface::SI_ConvertUTCToLocalTime(MM_Object*, const FI_LargeInteger* in, FI_LargeInteger* out) {
  if (in == nullptr || out == nullptr) return 0;
  uint64_t v = Value(in);
  // Only the whole seconds are shifted and the millisecond remainder is kept: 10500 with an offset
  // of 3600 gives (10 + 3600) * 1000 + 500 = 3610500. A negative offset wraps through uint64, so
  // the unsigned addition still subtracts modulo 2^64.
  Store(out, (v / 1000 + static_cast<uint64_t>(static_cast<int64_t>(secDiffFromUTC))) * 1000 + v % 1000);
  return 1;
}

short SIInterface::SI_ConvertLocalToUTCTime(MM_Object*, const FI_LargeInteger* in, FI_LargeInteger* out) {
  if (in == nullptr || out == nullptr) return 0;
  uint64_t v = Value(in);
  Store(out, (v / 1000 - static_cast<uint64_t>(static_cast<int64_t>(secDiffFromUTC))) * 1000 + v % 1000);
  printf("local to utc:%lu %lu\n", static_cast<unsigned long>(out->mLow), static_cast<unsigned long>(out->mHigh));
  return 1;
}

short SIInterface::SI_GetUTCTimeStamp(MM_Object*, FI_LargeInteger* out) {
  if (out == nullptr) return 0;
  struct timeval now;
  gettimeofday(&now, nullptr);
  // Milliseconds since the epoch; the microseconds are cut to whole milliseconds.
  Store(out, static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000);
  return 1;
}

namespace {
// Breaks the time down as UTC, writes the text into a 26-byte zeroed buffer and hands it to
// the sink; 0 for missing arguments or a text the buffer cannot hold.
template <typename Write>
short DeliverTimeText(MM_Object* movie, const FI_LargeInteger* time, FI_ReturnString* out, Write write) {
  struct tm t;
  if (time == nullptr || out == nullptr || !BreakDown(time, &t)) return 0;
  char text[26];
  std::memset(text, 0, sizeof(text));
  int n = write(text, sizeof(text), t);
  // snprintf returns the full length it would have written, so 26 or more means the text was cut,
  // and it is refused rather than sent short.
  if (n < 0 || static_cast<size_t>(n) >= sizeof(text)) return 0;
  SIInterface::Deliver(movie, out, text);
  return 1;
}
}  // namespace

short SIInterface::SI_FormatDate(MM_Object* movie, const FI_LargeInteger* time, unsigned long flags,
                                 FI_ReturnString* out) {
  Trace(movie, "SI_FormatDate\r\n");
  return DeliverTimeText(movie, time, out, [flags](char* text, size_t size, const struct tm& t) {
    // With bit 0x400 set, the text is a two-digit day, a three-letter month name and a four-digit
    // year. Otherwise it is day:month:year, with the month counted from 1.
    return (flags & 0x400) != 0
               ? snprintf(text, size, "%02d %s %04d", t.tm_mday, monthNames[t.tm_mon], t.tm_year + 1900)
               : snprintf(text, size, "%02d:%02d:%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  });
}

short SIInterface::SI_FormatTimeOfDay(MM_Object* movie, const FI_LargeInteger* time, unsigned long,
                                      FI_ReturnString* out) {
  Trace(movie, "SI_FormatTimeOfDay\r\n");
  // The time of day is taken as UTC like the date, not shifted by secDiffFromUTC, and the flags
  // are ignored.
  return DeliverTimeText(movie, time, out, [](char* text, size_t size, const struct tm& t) {
    return snprintf(text, size, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  });
}
