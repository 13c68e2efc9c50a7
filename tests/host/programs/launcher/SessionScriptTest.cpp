// Reading session files in both vocabularies (the factory program's board lines and steps,
// the framework's timed events), and the lines refused.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "SessionScript.h"

using pxsession::Step;
using pxsession::Vocabulary;

// The board lines come before any step; a whole-line comment, a blank line and a trailing "#
// clicks" are skipped. "press" gives a down then an up. "hold VolumeUp press Left" downs VolumeUp
// (0x8000), then Left (0x8), then releases both in one up (0x8008 = 0x8000 | 0x8).
TEST(SessionScript, BoardThenSteps) {
  pxsession::Session s;
  std::string error;
  ASSERT_TRUE(
      pxsession::ParseSession("# a comment\nfamily ZUK\nplatform ZUK\nscreen 800x480\nbma222 no\n"
                              "sdboot yes\n\npress Up   # clicks\nhold VolumeUp press Left\n"
                              "down A\nrelease A\nheadset in\npower 4\nwait 250\npress Home\n",
                              s, error))
      << error;
  EXPECT_EQ("ZUK", s.board.family);
  EXPECT_EQ(800, s.board.width);
  EXPECT_EQ(480, s.board.height);
  EXPECT_FALSE(s.board.bma222);
  EXPECT_TRUE(s.board.sdBoot);
  const struct {
    Step::Kind kind;
    unsigned long keys;
  } expected[] = {{Step::kDown, 0x1},  {Step::kUp, 0x1},    {Step::kDown, 0x8000}, {Step::kDown, 0x8},
                  {Step::kUp, 0x8008}, {Step::kDown, 0x10}, {Step::kUp, 0x10},     {Step::kHeadset, 1},
                  {Step::kPower, 4},   {Step::kWait, 0},    {Step::kDown, 0x100},  {Step::kUp, 0x100}};
  // The step count must match exactly before the loop indexes both arrays, so a missing or extra
  // step stops the test here rather than reading past either array.
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), s.steps.size());
  for (size_t i = 0; i < s.steps.size(); ++i) {
    EXPECT_EQ(expected[i].kind, s.steps[i].kind) << i;
    EXPECT_EQ(expected[i].keys, s.steps[i].keys) << i;  // Home is Menu's bit on ZUK
  }
  // Index 9 is the wait (0–1 press, 2–4 hold, 5 down, 6 release, 7 headset, 8 power). Its keys
  // stay 0 and the 250 goes into msecs.
  EXPECT_EQ(250, s.steps[9].msecs);
}

// Each text must fail, and its error must begin "line ". That includes a board line after a step,
// an unknown key, a power of 9, a headset state other than in/out, and an accel with two counts, a
// non-number or a count of 5000.
TEST(SessionScript, RefusedLinesAreNamed) {
  const char* bad[] = {"press Up\nfamily SLAT\n", "press Start\n", "wait -3\n", "hold A Left\n", "screen big\n",
                       "power 9\n", "headset on\n", "jump\n", "accel 0 0\n", "accel 0 0 x\n", "accel 0 0 5000\n",
                       // Numbers are whole words: no trailing text, no overflow, no screen
                       // size that could not be composed.
                       "power 3x\n", "wait 20ms\n", "wait 99999999999\n", "screen 480x272junk\n", "screen -1x240\n",
                       "screen 0x0\n", "screen 100000x100000\n", "screen 480x\n"};
  for (const char* text : bad) {
    pxsession::Session s;
    std::string error;
    EXPECT_FALSE(pxsession::ParseSession(text, s, error)) << text;
    EXPECT_EQ(0u, error.find("line ")) << text;
  }
  // The same key name maps to a different bit per family: Home is 0x10000 on ORB but 0x100 on ZUK.
  EXPECT_EQ(0x10000ul, pxsession::KeyMask("Home", "ORB"));
}

TEST(SessionScript, AccelerometerRestingPosition) {
  pxsession::Session s;
  std::string error;
  // The three accel counts are signed and kept in order in counts[0..2].
  ASSERT_TRUE(pxsession::ParseSession("accel 0 -64 3\n", s, error)) << error;
  ASSERT_EQ(1u, s.steps.size());
  EXPECT_EQ(Step::kAccel, s.steps[0].kind);
  EXPECT_EQ(0, s.steps[0].counts[0]);
  EXPECT_EQ(-64, s.steps[0].counts[1]);
  EXPECT_EQ(3, s.steps[0].counts[2]);
}

// A timed line is "<at> <kind> <args>". A button becomes a down at `at` and an up 100 later (1000
// gives 1000 and 1100), so "0 button B" ends at 100. A key may be a name or a hex mask. Home is
// 0x10000 with no board line. A missing second usb value leaves driver 0.
TEST(SessionScript, TimedEventLines) {
  const struct {
    const char* line;
    std::vector<Step::Kind> kinds;
    unsigned long keys, driver;
    std::vector<unsigned long> at;
  } good[] = {
      {"1000 button A", {Step::kDown, Step::kUp}, 0x10, 0, {1000, 1100}},
      {"0 button B", {Step::kDown, Step::kUp}, 0x20, 0, {0, 100}},
      {"10000 button Home", {Step::kDown, Step::kUp}, 0x10000, 0, {10000, 10100}},  // whatever the board
      {"5 button 0x4008", {Step::kDown, Step::kUp}, 0x4008, 0, {5, 105}},
      {"2500 power 4", {Step::kPower}, 4, 0, {2500}},
      {"7000 usb 0x01 0x02", {Step::kUSB}, 1, 2, {7000}},
      {"9000 usb 0x03", {Step::kUSB}, 3, 0, {9000}},
      {"3 cartridge 8   # restart", {Step::kCartridge}, 8, 0, {3}},
  };
  for (const auto& g : good) {
    pxsession::Session s;
    // ReadSession returns the refused lines, so an empty result means every line was read.
    EXPECT_TRUE(pxsession::ReadSession(g.line, Vocabulary::kTimed, s).empty()) << g.line;
    ASSERT_EQ(g.kinds.size(), s.steps.size()) << g.line;
    for (size_t i = 0; i < s.steps.size(); ++i) {
      EXPECT_EQ(g.kinds[i], s.steps[i].kind) << g.line;
      EXPECT_EQ(g.keys, s.steps[i].keys) << g.line;
      EXPECT_EQ(g.driver, s.steps[i].driver) << g.line;
      EXPECT_EQ(g.at[i], s.steps[i].at) << g.line;
    }
  }
  // A power state outside the service's 0 to 7 is the framework's to check.
  pxsession::Session s;
  // The timed reader keeps a negative power state. It is stored in the unsigned keys field and
  // reads back as -2 once cast to int.
  ASSERT_TRUE(pxsession::ReadSession("1 power -2\n", Vocabulary::kTimed, s).empty());
  EXPECT_EQ(-2, static_cast<int>(s.steps[0].keys));

  // unknownKind is true only when the word after the time is no timed kind. That covers a factory
  // word like "press" and a wrong case like "Button". A known kind with a bad argument, or a bad
  // or missing time, gives false.
  const struct {
    const char* line;
    bool unknownKind;
  } bad[] = {
      {"1000 jump A", true},
      {"1000 press Up", true},
      {"1000 Button A", true},
      {"1000 button Up", false},
      {"1000 button", false},
      {"1000 button A B", false},
      {"1000 button 12x", false},
      {"1000 button -1", false},
      {"x1000 button A", false},
      {"-5 button A", false},
      {"1000", false},
      {"press Up", false},
      {"family SLAT", false},
      {"1000 power four", false},
      {"1000 power 99999999999", false},
      {"1000 usb 1 2 3", false},
      {"1000 usb 0x1 zz", false},
      {"1000 cartridge", false},
      {"99999999999999999999999 cartridge 1", false},
      {"18446744073709551 button A", false},  // past the clock's last microsecond
  };
  for (const auto& b : bad) {
    pxsession::Session s;
    const std::string text = std::string("# first\n") + b.line + "\n500 button B\n";
    const auto refused = pxsession::ReadSession(text, Vocabulary::kTimed, s);
    ASSERT_EQ(1u, refused.size()) << b.line;
    EXPECT_EQ(2, refused[0].number) << b.line;
    EXPECT_EQ(b.line, refused[0].line);
    EXPECT_EQ(b.unknownKind, refused[0].unknownKind) << b.line;
    // The refused line adds nothing; the next is still read.
    ASSERT_EQ(2u, s.steps.size()) << b.line;
    EXPECT_EQ(500u, s.steps[0].at) << b.line;
  }
}

TEST(SessionScript, FactoryLinesAreNotTimedAndTimedAreNotFactory) {
  pxsession::Session s;
  std::string error;
  EXPECT_FALSE(pxsession::ParseSession("press Up\n1000 button A\n", s, error));
  EXPECT_EQ("line 2: 1000 button A", error);
  const auto refused = pxsession::ReadSession("press Up\njump\nwait x\n", Vocabulary::kFactory, s);
  ASSERT_EQ(2u, refused.size());
  // In the factory vocabulary, "jump" is an unknown kind, while "wait x" is a known kind with a
  // bad argument.
  EXPECT_TRUE(refused[0].unknownKind);
  EXPECT_FALSE(refused[1].unknownKind);
}

// The shipped sessions read whole; the framework's keeps its meaning, event by event.
TEST(SessionScript, ShippedSessionsReadWhole) {
  pxsession::Session factory;
  std::string error;
  // The factory session installed in the device root must parse without an error and give at least
  // one step.
  EXPECT_TRUE(pxsession::ParseSession(pxtest::ReadFile("/usr/share/tollgate/session.txt"), factory, error)) << error;
  EXPECT_FALSE(factory.steps.empty());

  pxsession::Session framework;
  const std::string text = pxtest::ReadFile("/usr/share/px-launcher/session.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(pxsession::ReadSession(text, Vocabulary::kTimed, framework).empty());
  // The framework session, traced event by event: A (0x10) and B (0x20) are pressed each second,
  // each up coming 100 ms after its down. Three usb events then share driver 0x02, and a Home
  // press at 10000 ends the session.
  const struct {
    Step::Kind kind;
    unsigned long keys, driver, at;
  } expected[] = {
      {Step::kDown, 0x10, 0, 1000},     {Step::kUp, 0x10, 0, 1100},     {Step::kDown, 0x10, 0, 2000},
      {Step::kUp, 0x10, 0, 2100},       {Step::kDown, 0x20, 0, 3000},   {Step::kUp, 0x20, 0, 3100},
      {Step::kDown, 0x10, 0, 4000},     {Step::kUp, 0x10, 0, 4100},     {Step::kDown, 0x20, 0, 5000},
      {Step::kUp, 0x20, 0, 5100},       {Step::kDown, 0x20, 0, 6000},   {Step::kUp, 0x20, 0, 6100},
      {Step::kUSB, 0x01, 0x02, 7000},   {Step::kUSB, 0x03, 0x02, 8000}, {Step::kUSB, 0x00, 0x02, 9000},
      {Step::kDown, 0x10000, 0, 10000}, {Step::kUp, 0x10000, 0, 10100},
  };
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), framework.steps.size());
  for (size_t i = 0; i < framework.steps.size(); ++i) {
    EXPECT_EQ(expected[i].kind, framework.steps[i].kind) << i;
    EXPECT_EQ(expected[i].keys, framework.steps[i].keys) << i;
    EXPECT_EQ(expected[i].driver, framework.steps[i].driver) << i;
    EXPECT_EQ(expected[i].at, framework.steps[i].at) << i;
  }
}
