// Timer list: head/tail classes, no duplicates, removal, and the tick walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/GenTimer.h"

namespace {
// Logs "name:value" on each tick; with removeSelfFrom set it also removes itself from that timer
// inside its own TimerTick, so removal happens in the middle of the timer's walk.
struct Probe : GenTimerListener {
  Probe(std::string n, std::vector<std::string>* log) : name(std::move(n)), log(log) {}
  void TimerTick(unsigned long value) override {
    log->push_back(name + ":" + std::to_string(value));
    if (removeSelfFrom != nullptr) removeSelfFrom->RemoveTimer(this);
  }
  std::string name;
  std::vector<std::string>* log;
  GenTimer* removeSelfFrom = nullptr;
};

// Follows mHead and then each mNext, giving the list in the order the timer walks it.
std::vector<const GenTimerListener*> Order(const GenTimer& t) {
  std::vector<const GenTimerListener*> out;
  for (const GenTimerListener* c = t.mHead; c != nullptr; c = c->mNext) out.push_back(c);
  return out;
}
}  // namespace

TEST(GenTimer, ClassTwoAtHeadOthersAtTailNeverTwice) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log);
  GenTimer t;
  t.AddTimer(&a, 1);
  t.AddTimer(&b, 1);
  t.AddTimer(&c, 2);
  // Class 2 goes to the head, so c leads; a and b keep their order of adding at the tail.
  EXPECT_EQ((std::vector<const GenTimerListener*>{&c, &a, &b}), Order(t));
  t.AddTimer(&a, 1);  // moves to the tail
  EXPECT_EQ((std::vector<const GenTimerListener*>{&c, &b, &a}), Order(t));
  t.AddTimer(&a, 2);  // moves to the head
  EXPECT_EQ((std::vector<const GenTimerListener*>{&a, &c, &b}), Order(t));
  // A null client is ignored: the list still holds three.
  t.AddTimer(nullptr, 2);
  EXPECT_EQ(3u, Order(t).size());
}

TEST(GenTimer, RemoveClearsTheLinkAndLeavesOthers) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), stray("s", &log);
  GenTimer t;
  t.AddTimer(&a, 1);
  t.AddTimer(&b, 1);
  stray.mNext = &a;  // a stale link on a client that is not listed
  // Removing a client that is not listed still clears its mNext and leaves a and b as they were.
  t.RemoveTimer(&stray);
  EXPECT_EQ(nullptr, stray.mNext);
  EXPECT_EQ((std::vector<const GenTimerListener*>{&a, &b}), Order(t));
  t.RemoveTimer(&a);
  EXPECT_EQ(nullptr, a.mNext);
  // After removal a is no longer listed; b still is.
  EXPECT_EQ(0, t.TimerIsAdded(a));
  EXPECT_EQ(1, t.TimerIsAdded(b));
  t.RemoveTimer(&b);
  EXPECT_EQ(nullptr, t.mHead);
  // A null client must be accepted without effect on an empty list.
  t.RemoveTimer(nullptr);
}

TEST(GenTimer, TickPassesTheValueAndStopsAfterASelfRemoval) {
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log);
  GenTimer t;
  t.AddTimer(&a, 1);
  t.AddTimer(&b, 1);
  t.AddTimer(&c, 1);
  t.doTick(42);
  EXPECT_EQ((std::vector<std::string>{"a:42", "b:42", "c:42"}), log);
  log.clear();
  b.removeSelfFrom = &t;
  // b removes itself during its own tick and the walk ends there, so c misses tick 7; on tick 8
  // the list is a, c.
  t.doTick(7);
  EXPECT_EQ((std::vector<std::string>{"a:7", "b:7"}), log);  // c waits for the next tick
  log.clear();
  t.doTick(8);
  EXPECT_EQ((std::vector<std::string>{"a:8", "c:8"}), log);
}
