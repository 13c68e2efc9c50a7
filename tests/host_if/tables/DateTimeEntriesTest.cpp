// Date and time entries against GNU date; UTC and local conversions.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdint>
#include <string>
#include <vector>

#include <hostif/HostIfExports.h>
#include "OracleTool.h"
#include "TestPlayer.h"
#include "TestSink.h"
#include "library/SIInterface.h"

namespace {
// Splits a millisecond count into the low and high 32-bit halves; Value joins them back.
FI_LargeInteger Large(uint64_t v) { return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)}; }
uint64_t Value(const FI_LargeInteger& v) { return (static_cast<uint64_t>(v.mHigh) << 32) | v.mLow; }

// GnuDate runs date in the C locale and UTC on whole seconds. The formats have no sub-second
// field, so the dropped milliseconds never show. An empty answer means date could not be run.
std::string GnuDate(uint64_t ms, const char* format) {
  return RunOracleLine("LC_ALL=C TZ=UTC date -u -d @" + std::to_string(ms / 1000) + " +'" + format + "'");
}
}  // namespace

TEST(DateTimeEntries, FormatsAgainstGnuDate) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  if (GnuDate(0, "%Y").empty()) GTEST_SKIP() << "GNU date not available";
  const uint64_t times[] = {
      0, 3723000, 1234567, 86399999, 951782400000ull, 1700000000123ull, 4102444799999ull, 253402300799000ull};
  // With encoding 2, each answer arrives only as wide text. Each unit is narrowed to a char for
  // comparison, which holds while the output is ASCII.
  for (int encoding : {0, 2}) {
    player.mClient.mStringEncoding = encoding;
    for (uint64_t ms : times) {
      FI_LargeInteger time = Large(ms);
      TestSink date, dateLong, clock;
      EXPECT_EQ(1, t.FormatDate(&player.mMovie, &time, 0, date.get()));
      EXPECT_EQ(1, t.FormatDate(&player.mMovie, &time, 0x400 | 0x1, dateLong.get()));
      EXPECT_EQ(1, t.FormatTimeOfDay(&player.mMovie, &time, 0, clock.get()));
      std::vector<std::string> got;
      for (TestSink* s : {&date, &dateLong, &clock}) {
        if (encoding == 2) {
          ASSERT_EQ(1u, s->mWideTexts.size());
          EXPECT_TRUE(s->mTexts.empty());
          got.emplace_back(s->mWideTexts[0].begin(), s->mWideTexts[0].end());
        } else {
          ASSERT_EQ(1u, s->mTexts.size());
          got.push_back(s->mTexts[0]);
        }
      }
      EXPECT_EQ(GnuDate(ms, "%d:%m:%Y"), got[0]) << ms;
      EXPECT_EQ(GnuDate(ms, "%d %b %Y"), got[1]) << ms;
      EXPECT_EQ(GnuDate(ms, "%H:%M:%S"), got[2]) << ms;
    }
  }
  // The long date form follows from 0x400 alone, without 0x1. A null sink returns 0 and adds no
  // text, so the count stays 3.
  FI_LargeInteger zero = Large(0);
  TestSink s;
  player.mClient.mStringEncoding = 0;
  t.FormatDate(&player.mMovie, &zero, 0x400, s.get());
  t.FormatDate(&player.mMovie, &zero, 0, s.get());
  FI_LargeInteger t3 = Large(3723000);
  t.FormatTimeOfDay(&player.mMovie, &t3, 0, s.get());
  EXPECT_EQ((std::vector<std::string>{"01 Jan 1970", "01:01:1970", "01:02:03"}), s.mTexts);
  EXPECT_EQ(0, t.FormatDate(&player.mMovie, &zero, 0, nullptr));
  EXPECT_EQ(3u, s.mTexts.size());
}

TEST(DateTimeEntries, ConversionsKeepMillisecondsAndApplyTheOffset) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_DeviceControlFncs& t = player.mTables.device;
  EXPECT_EQ(0, SIInterface::secDiffFromUTC);
  FI_LargeInteger in = Large(1234567), out{};
  EXPECT_EQ(1, t.ConvertUTCToLocalTime(&player.mMovie, &in, &out));
  EXPECT_EQ(1234567u, Value(out));
  // An offset of 3600 s moves the time by 3,600,000 ms, and the trailing 123 ms survive both ways.
  SIInterface::secDiffFromUTC = 3600;
  in = Large(5000000000123ull);
  EXPECT_EQ(1, t.ConvertUTCToLocalTime(&player.mMovie, &in, &out));
  EXPECT_EQ(5000003600123ull, Value(out));
  // Local-to-UTC prints the result's low and high words to stdout, which is captured here. That is
  // stdout only: the client's trace list stays empty.
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, t.ConvertLocalToUTCTime(&player.mMovie, &out, &in));
  EXPECT_EQ(5000000000123ull, Value(in));
  EXPECT_EQ("local to utc:" + std::to_string(in.mLow) + " " + std::to_string(in.mHigh) + "\n",
            testing::internal::GetCapturedStdout());
  SIInterface::secDiffFromUTC = 0;
  EXPECT_EQ(0, t.ConvertUTCToLocalTime(&player.mMovie, nullptr, &out));
  EXPECT_TRUE(player.mClient.mTraces.empty());  // neither conversion traces
}

TEST(DateTimeEntries, TimeStampIsNowInMilliseconds) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  struct timeval before, after;
  gettimeofday(&before, nullptr);
  FI_LargeInteger stamp{};
  EXPECT_EQ(1, player.mTables.device.GetUTCTimeStamp(&player.mMovie, &stamp));
  gettimeofday(&after, nullptr);
  // The stamp must fall between two clock readings taken around the call, in milliseconds.
  uint64_t lo = static_cast<uint64_t>(before.tv_sec) * 1000 + before.tv_usec / 1000;
  uint64_t hi = static_cast<uint64_t>(after.tv_sec) * 1000 + after.tv_usec / 1000;
  EXPECT_LE(lo, Value(stamp));
  EXPECT_GE(hi, Value(stamp));
  // monthNames is exported with three-letter English names, "Jan" first and "Dec" twelfth.
  EXPECT_STREQ("Jan", monthNames[0]);
  EXPECT_STREQ("Dec", monthNames[11]);
}
