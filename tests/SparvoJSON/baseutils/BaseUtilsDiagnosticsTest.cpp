// BaseUtils assertions, trace channels, elapsed time and the time log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include "AloneInProcess.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

// Assert with a nonzero condition must record nothing; the capture is cleared first so asserts
// left by earlier tests cannot make the list non-empty.
TEST(BaseUtilsAssert, TrueConditionDoesNothing) {
  Host::ClearCapturedAsserts();
  BaseUtils::Instance()->Assert(1, "SparvoJSON/Src/x", 10, "never");
  EXPECT_TRUE(Host::CapturedAsserts().empty());
}

// The expected text is the formatted message plus " (line N in FILE)", capped at 2047 characters.
// A 2047-character message leaves no room for the suffix, 3000 are cut to 2047, and 2040 leave
// exactly 7, which is " (line ".
TEST(BaseUtilsAssert, MessageLimitsAndSuffix) {
  struct Case {
    std::string message;
    std::string expected;
  } cases[] = {
      {"bad value 7%", "bad value 7% (line 42 in SparvoJSON/Src/json_value)"},
      {std::string(2047, 'a'), std::string(2047, 'a')},              // no room for the suffix
      {std::string(3000, 'b'), std::string(2047, 'b')},              // cut at 2047
      {std::string(2040, 'c'), std::string(2040, 'c') + " (line "},  // suffix cut to fit
  };
  for (const auto& c : cases) {
    Host::ClearCapturedAsserts();
    // The message goes through "%s", so the '%' of the first case is printed as text rather than
    // read as a directive.
    BaseUtils::Instance()->Assert(0, "SparvoJSON/Src/json_value", 42, "%s", c.message.c_str());
    auto asserts = Host::CapturedAsserts();
    ASSERT_EQ(1u, asserts.size());
    EXPECT_EQ(c.expected, asserts[0]) << c.message.size();
  }
}

TEST(BaseUtilsTrace, SwitchesAndMaskRules) {
  BaseUtils* u = BaseUtils::Instance();
  struct Case {
    bool on;
    unsigned long mask;
    int id;  // -1: Trace, else TraceEx(id)
    bool printed;
  } cases[] = {
      {true, 0, -1, true},  // Trace ignores the mask
      {false, 0xFFFFFFFF, -1, false},
      {false, 1u << 5, 5, true},  // TraceEx ignores mTraceOn
      {true, ~(1u << 5), 5, false},
      {true, 1u << 5, 37, true},  // ids 32..63 share bits 0..31
      {true, 0, 0, false},
  };
  // Each case sets both mask and switch first. Trace follows only the switch, TraceEx only the
  // mask bit of its id modulo 32: id 37 uses bit 5 (37 - 32 = 5), so mask 1 << 5 prints it.
  for (const auto& c : cases) {
    u->SetupTrace(c.mask, c.on);
    Host::ClearCapturedDebug();
    if (c.id < 0)
      u->Trace("hello %d", 1);
    else
      u->TraceEx(static_cast<unsigned char>(c.id), "hello %d", 1);
    EXPECT_EQ(c.printed ? "hello 1" : "", Host::CapturedDebugText()) << c.id << " " << c.mask;
  }
}

TEST(BaseUtilsTrace, OutOfRangeChannelReportsEvenWhenOff) {
  BaseUtils* u = BaseUtils::Instance();
  u->SetupTrace(0, false);
  Host::ClearCapturedDebug();
  // Id 64 is one past the range, so an error line at level 1, module 0 is printed although mask
  // and switch are both off.
  u->TraceEx(64, "x");
  auto lines = Host::CapturedDebug();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("Trace Error: traceId must be in the range 0-63; trace will not be displayed", lines[0].text);
  EXPECT_EQ(1, lines[0].level);
  EXPECT_EQ(0, lines[0].module);
}

TEST(BaseUtilsTiming, ElapsedFromConstruction) {
  Host::FreezeClock(123456789);
  BaseUtils* u = BaseUtils::Instance();
  EXPECT_EQ(0, u->GetElapsedTimeAsMSecs());
  Host::AdvanceClock(2500000);
  // The clock moved 2500000 units and elapsed time grew by 2500 ms, so one millisecond is 1000
  // units.
  EXPECT_EQ(2500, u->GetElapsedTimeAsMSecs());
  Host::UnfreezeClock();
}

TEST(BaseUtilsTiming, TimeLogOpensOnceAndWritesLines) {
  PX_TEST_ALONE_IN_PROCESS();  // the time log is opened once for the process
  timelog("before begin");
  timelogbegin();
  timelog("first");
  timelog("second");
  timelogdone();
  timelog("after done");
  timelogbegin();  // done is final
  timelog("again");
  const std::string text = pxtest::ReadFile("/PX/Bulk/Data/timelog.txt");
  EXPECT_NE(std::string::npos, text.find(" : first\n"));
  EXPECT_NE(std::string::npos, text.find(" : second\n"));
  EXPECT_EQ(std::string::npos, text.find("before begin"));
  EXPECT_EQ(std::string::npos, text.find("after done"));
  EXPECT_EQ(std::string::npos, text.find("again"));
  // Exactly two newlines means only "first" and "second" were written, each as one line.
  EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ(0u, text.find("0.0"));  // "%.3lf : %.3lf : %s"
}
