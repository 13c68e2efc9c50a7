// The actor's timeline: a table of frame sequences driven by update calls, checking the
// current frame, the time kept in it, playing, and the hooks fired in each call.
#include <gtest/gtest.h>

#include <string>

#include "actor/ActorTestSupport.h"
#include "texture/TextureTestSupport.h"

using actortest::Build;
using actortest::FrameDesc;

namespace {

// Hook output gathers here; SetUp and each step clear it, so a Step's log holds only the hooks
// fired by that one update call.
std::string gLog;

// An unlabelled animation reports an empty name, giving "done()" as in OneFrameEndsAndStops.
void OnDone(CBaseActor*, const Glib::ustring& finished) { gLog += "done(" + finished.raw() + ")"; }
void OnTrigger(CBaseActor*, int argument) { gLog += "trig(" + std::to_string(argument) + ")"; }
// A done hook that also stops the actor, used when a scenario sets stopOnDone, to check that a
// stop from inside a hook ends the rest of the update.
void StopOnDone(CBaseActor* actor, const Glib::ustring& finished) {
  OnDone(actor, finished);
  // The hook is given a CBaseActor, so it is cast down to reach stop().
  static_cast<CActor2D*>(actor)->stop();
}

// One update(ms) call and what is expected after it: the current frame, the time kept in that
// frame, the playing flag and the hooks fired.
struct Step {
  int ms;
  int frame;
  int time;
  bool playing;
  std::string log;  // hooks fired during this call
};

// Frames go to Build; the steps run in order on one actor, so each expectation depends on all
// earlier steps.
struct Scenario {
  std::string name;
  std::vector<FrameDesc> frames;
  bool skippable;
  std::vector<Step> steps;
  bool stopOnDone = false;
};

// Lets gtest print a failing parameter by its scenario name rather than by its bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// Used as a frame's operation that jumps back to frame 0, as the LoopByExitJump and
// ZeroDurationCycleReturns scenarios expect.
const operation Goto0{1, 0};

// Five frames of equal duration with only the first labelled, so all five form the one animation
// "run"; opsOn2 are placed on frame 2.
std::vector<FrameDesc> Five(int duration, std::vector<operation> opsOn2 = {}) {
  return {{"run", duration, {}},
          {nullptr, duration, {}},
          {nullptr, duration, opsOn2},
          {nullptr, duration, {}},
          {nullptr, duration, {}}};
}

class ActorTiming : public testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    texturetest::InitContext();
    gLog.clear();
  }
};

}  // namespace

// The trace is declared after update but stays in scope for the four checks, so a failure names
// its step and duration.
TEST_P(ActorTiming, FramesTimesAndHooks) {
  const Scenario& s = GetParam();
  auto actor = Build(s.frames);
  actor->setSkippable(s.skippable);
  actor->setAnimationDoneFunction(s.stopOnDone ? StopOnDone : OnDone);
  actor->setTriggerFunction(OnTrigger);
  for (size_t i = 0; i < s.steps.size(); ++i) {
    const Step& step = s.steps[i];
    gLog.clear();
    actor->update(step.ms);
    SCOPED_TRACE("step " + std::to_string(i) + ": update(" + std::to_string(step.ms) + ")");
    EXPECT_EQ(step.frame, actor->frame());
    EXPECT_EQ(step.time, actor->time());
    EXPECT_EQ(step.playing, actor->isPlaying());
    EXPECT_EQ(step.log, gLog);
  }
}

// Worked traces with 100 ms frames: 350 ms passes frames 0 to 2 (300 ms) and leaves frame 3
// holding 50. Without skipping, the same 350 ms moves one frame and keeps 250; each later
// update(0) spends 100 more, giving 2/150 and 3/50, and at the last frame 3/50 holds. With trigger
// {3, 7} on frame 2, 450 ms reaches frame 2 with 250 left, fires trig(7) and stops catching up
// there. {4, 0} there stops play with the time kept. In HookThatStopsHaltsTheStep the stopping
// hook leaves frame 0 and y's trigger never fires.
INSTANTIATE_TEST_SUITE_P(
    Table, ActorTiming,
    testing::Values(
        Scenario{
            "OneFrameEndsAndStops", {{nullptr, 100, {}}}, true, {{99, 0, 99, true, ""}, {1, 0, 0, false, "done()"}}},
        Scenario{"WalkThenJump",
                 {{"walk", 100, {}}, {nullptr, 100, {}}, {"jump", 100, {}}, {nullptr, 100, {}}},
                 true,
                 {{100, 1, 0, true, ""},
                  {100, 2, 0, true, "done(walk)"},
                  {100, 3, 0, true, ""},
                  {100, 3, 0, false, "done(jump)"},
                  {500, 3, 0, false, ""}}},
        Scenario{"SkippableCatchesUp", Five(100), true, {{350, 3, 50, true, ""}}},
        Scenario{"NotSkippableKeepsTheSurplus",
                 Five(100),
                 false,
                 {{350, 1, 250, true, ""}, {0, 2, 150, true, ""}, {0, 3, 50, true, ""}, {0, 3, 50, true, ""}}},
        Scenario{"TriggerEndsCatchingUp", Five(100, {{3, 7}}), true, {{450, 2, 250, true, "trig(7)"}}},
        Scenario{
            "StopOperationEndsPlay", Five(100, {{4, 0}}), true, {{450, 2, 250, false, ""}, {100, 2, 250, false, ""}}},
        // The last frame's exit jump loops the animation; its end still reaches the hook.
        Scenario{"LoopByExitJump",
                 {{"spin", 100, {}}, {nullptr, 100, {}}, {nullptr, 100, {Goto0}}},
                 true,
                 {{300, 0, 0, true, "done(spin)"}, {250, 2, 50, true, ""}, {50, 0, 0, true, "done(spin)"}}},
        Scenario{"ExitStopJumpHoldsTheTarget",
                 {{"a", 100, {{3, 5}}}, {nullptr, 100, {{2, 0}}}, {nullptr, 100, {}}},
                 true,
                 {{100, 1, 0, true, ""}, {100, 0, 0, false, "trig(5)"}}},
        Scenario{"HookThatStopsHaltsTheStep",
                 {{"x", 100, {}}, {"y", 100, {{3, 2}}}},
                 true,
                 {{100, 0, 0, false, "done(x)"}, {100, 0, 0, false, ""}},
                 true},
        // Zero-duration frames jumping in a circle inside one animation: the call returns.
        Scenario{"ZeroDurationCycleReturns",
                 {{"z", 0, {}}, {nullptr, 0, {Goto0}}, {nullptr, 0, {}}},
                 true,
                 {{10, 1, 10, true, ""}}}),
    [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// An actor with no frames: update only forwards ms to the update hook, time stays 0, and the
// default flags and 10 by 10 size are checked.
TEST_F(ActorTiming, EmptyActorOnlyCallsTheUpdateHook) {
  // Static so the captureless lambda can reach them without captures; calls is reset because
  // statics outlive one run.
  static int calls;
  static int lastMs;
  calls = 0;
  boost::shared_ptr<actortest::PeekActor> actor(new actortest::PeekActor);
  actor->setUpdateFunction([](CBaseActor*, int ms) {
    ++calls;
    lastMs = ms;
  });
  actor->update(40);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(40, lastMs);
  EXPECT_EQ(0, actor->time());
  EXPECT_EQ(CActor2D::kPlaying | CActor2D::kSkippable, actor->flags());
  EXPECT_EQ(10.0, actor->getWidthHeight().x.toReal());
  EXPECT_EQ(10.0, actor->getWidthHeight().y.toReal());
}

// Each label starts an animation that ends at the frame before the next label, and next names the
// following animation; the last one's next is "".
TEST_F(ActorTiming, AnimationsChainInFrameOrder) {
  auto walkJump = Build({{"walk", 1, {}}, {nullptr, 1, {}}, {"jump", 1, {}}, {nullptr, 1, {}}});
  const auto& map = walkJump->animations();
  ASSERT_EQ(2u, map.size());  // "" is gone
  EXPECT_EQ(0u, map.at("walk").start);
  EXPECT_EQ(1u, map.at("walk").end);
  EXPECT_EQ("jump", map.at("walk").next);
  EXPECT_EQ(2u, map.at("jump").start);
  EXPECT_EQ(3u, map.at("jump").end);
  EXPECT_EQ("", map.at("jump").next);

  // Frames before the first label make an animation named "", here frames 0 to 1, chained to
  // "last".
  auto unlabelledFirst = Build({{nullptr, 1, {}}, {nullptr, 1, {}}, {"last", 1, {}}});
  EXPECT_EQ(0, unlabelledFirst->getAnimationStartOffset(""));
  EXPECT_EQ(1, unlabelledFirst->getAnimationEndOffset(""));
  EXPECT_EQ("last", unlabelledFirst->animations().at("").next);
  EXPECT_EQ(2, unlabelledFirst->getAnimationStartOffset("last"));
  EXPECT_EQ(2, unlabelledFirst->getAnimationEndOffset("last"));
}

// The 50 ms kept in frame 0 must not survive the jump: gotoAndStop("j") lands on frame 2 with time
// 0, runs frame 2's trigger {3, 9} and stops.
TEST_F(ActorTiming, JumpsRunTheEnterOperationsAndResetTheTime) {
  auto actor = Build({{"a", 100, {}}, {nullptr, 100, {}}, {"j", 100, {{3, 9}}}, {nullptr, 100, {}}});
  actor->setTriggerFunction(OnTrigger);
  actor->update(50);
  actor->gotoAndStop("j");
  EXPECT_EQ("trig(9)", gLog);
  EXPECT_EQ(2, actor->frame());
  EXPECT_EQ(0, actor->time());
  EXPECT_FALSE(actor->isPlaying());
  EXPECT_EQ("j", actor->current());

  gLog.clear();
  // Frame 1 is unlabelled but lies in "a", so current() reports "a"; frame 1 has no operations, so
  // no hook fires.
  actor->gotoAndPlay(1);
  EXPECT_EQ("", gLog);
  EXPECT_EQ(1, actor->frame());
  EXPECT_EQ("a", actor->current());
  EXPECT_TRUE(actor->isPlaying());
  // Because the jump reset the time, exactly one 100 ms duration moves frame 1 to frame 2.
  actor->update(100);
  EXPECT_EQ(2, actor->frame());
}

// Each bad jump or lookup is expected to raise its named assertion and leave the actor on frame 1;
// an unknown animation's start offset reads 0.
TEST_F(ActorTiming, BadJumpsAreReportedAndChangeNothing) {
  auto actor = Build({{"a", 100, {}}, {nullptr, 100, {}}});
  actor->gotoAndPlay(1);
  actor->gotoCel(5);
  EXPECT_TRUE(texturetest::Asserted("CActor2D::gotoCel celOffset 5 out of bounds\n"));
  actor->gotoAndPlay("nowhere");
  EXPECT_TRUE(texturetest::Asserted("CActor2D::gotoAnimation anim nowhere not found\n"));
  EXPECT_EQ(1, actor->frame());
  EXPECT_EQ(0, actor->getAnimationStartOffset("nowhere"));
  EXPECT_TRUE(texturetest::Asserted("CActor2D::getAnimationStartOffset animation nowhere not found\n"));

  // An actor with no frames has no cel 0, so gotoAndPlay(0) asserts and the frame stays 0.
  boost::shared_ptr<actortest::PeekActor> empty(new actortest::PeekActor);
  empty->gotoAndStop("");
  empty->gotoAndPlay(0);
  EXPECT_TRUE(texturetest::Asserted("CActor2D::gotoAnimation currentSpriteCellOffset 0 out of bounds\n"));
  EXPECT_EQ(0, empty->frame());
}
