// Reading factory session files: board lines, steps, and the lines refused.
#include <gtest/gtest.h>

#include "SessionScript.h"

using pxsession::Step;

TEST(SessionScript, BoardThenSteps) {
  pxsession::Session s;
  std::string error;
  // Board lines come first. Text after `#` is ignored, and so are blank lines.
  ASSERT_TRUE(pxsession::ParseSession("# a comment\nfamily ZUK\nplatform ZUK\nscreen 800x480\nbma222 no\n"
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
  } expected[] = {{Step::kDown, 0x1},    {Step::kUp, 0x1},    {Step::kDown, 0x8000}, {Step::kDown, 0x8},
                  {Step::kUp, 0x8008},   {Step::kDown, 0x10}, {Step::kUp, 0x10},     {Step::kHeadset, 1},
                  {Step::kPower, 4},     {Step::kWait, 0},    {Step::kDown, 0x100},  {Step::kUp, 0x100}};
  ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), s.steps.size());
  for (size_t i = 0; i < s.steps.size(); ++i) {
    EXPECT_EQ(expected[i].kind, s.steps[i].kind) << i;
    EXPECT_EQ(expected[i].keys, s.steps[i].keys) << i;  // Home is Menu's bit on ZUK
  }
  // Index 9 is the wait step; its 250 goes to `msecs`, not `keys`.
  EXPECT_EQ(250, s.steps[9].msecs);
}

TEST(SessionScript, RefusedLinesAreNamed) {
  const char* bad[] = {"press Up\nfamily SLAT\n", "press Start\n", "wait -3\n",     "hold A Left\n",
                       "screen big\n",            "power 9\n",     "headset on\n", "jump\n",
                       "accel 0 0\n",             "accel 0 0 x\n", "accel 0 0 5000\n"};
  for (const char* text : bad) {
    pxsession::Session s;
    std::string error;
    EXPECT_FALSE(pxsession::ParseSession(text, s, error)) << text;
    // Every refusal message starts with "line ", so find returns 0.
    EXPECT_EQ(0u, error.find("line ")) << text;
  }
  // Key masks depend on the family: Home is 0x10000 on ORB but 0x100 on ZUK, as above.
  EXPECT_EQ(0x10000ul, pxsession::KeyMask("Home", "ORB"));
}

TEST(SessionScript, AccelerometerRestingPosition) {
  pxsession::Session s;
  std::string error;
  // accel takes exactly three signed counts. Two counts, a non-number, or 5000 are refused by the
  // previous test.
  ASSERT_TRUE(pxsession::ParseSession("accel 0 -64 3\n", s, error)) << error;
  ASSERT_EQ(1u, s.steps.size());
  EXPECT_EQ(Step::kAccel, s.steps[0].kind);
  EXPECT_EQ(0, s.steps[0].counts[0]);
  EXPECT_EQ(-64, s.steps[0].counts[1]);
  EXPECT_EQ(3, s.steps[0].counts[2]);
}
