// PX.CMilestones over the current player's "Milestones.json": adding, listing, matching and
// the two kinds of removal.
#include <gtest/gtest.h>

#include "RecordsSupport.h"

using recordtest::Described;
using recordtest::Traced;

namespace {
const std::string kMilestonesFile = "/PX/Bulk/Data/Local/1/Milestones.json";

class Milestones : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    recordtest::SelectPlayer(1);
  }
  std::string Call(const std::string& method, const std::vector<void*>& args = {}) {
    return Described(host, host.Call("PX.CMilestones", method, args));
  }
  void Reach(std::initializer_list<const char*> names) {
    for (const char* name : names) ASSERT_EQ("true", Call("Add", {host.String(name)})) << name;
  }
};
}  // namespace

TEST_F(Milestones, AddWritesThePlayersFileAndGetListsInNameOrder) {
  EXPECT_EQ("false", Call("Add"));
  EXPECT_EQ(1, Traced("nothing passed as milestoneID, ignore\n", 1));
  Reach({"owl", "bee"});
  EXPECT_EQ("false", Call("Add", {host.String("owl")}));  // already reached
  EXPECT_EQ("{\"bee\": true,\"owl\": true}\n\n", pxtest::ReadFile(kMilestonesFile));
  EXPECT_EQ("[\"bee\",\"owl\"]", Call("Get"));
  EXPECT_EQ("[\"bee\",\"owl\"]", Call("Get", {host.Int(1)}));
  EXPECT_EQ("[]", Call("Get", {host.Int(2)}));
  EXPECT_EQ("[]", Call("Get", {host.String("x")}));  // not a number: player -1
  EXPECT_EQ(4, Traced("MilestonesPlugin::Add\n", 5));
}

TEST_F(Milestones, RemoveWithANameRemovesOneWithoutOneRemovesAll) {
  Reach({"a", "b", "c"});
  EXPECT_EQ("true", Call("Remove", {host.String("b")}));
  EXPECT_EQ("false", Call("Remove", {host.String("b")}));
  EXPECT_EQ("[\"a\",\"c\"]", Call("Get"));
  EXPECT_EQ("true", Call("Remove"));
  EXPECT_FALSE(pxtest::Exists(kMilestonesFile));
  EXPECT_EQ("[]", Call("Get"));
}

TEST_F(Milestones, ClearAllTakesOnlyTheSlotsZeroToTwo) {
  Reach({"a"});
  EXPECT_EQ("false", Call("ClearAll", {host.Int(5)}));
  EXPECT_TRUE(pxtest::Exists(kMilestonesFile));
  EXPECT_EQ("true", Call("ClearAll", {host.Int(1)}));
  EXPECT_FALSE(pxtest::Exists(kMilestonesFile));
  recordtest::SelectPlayer(3);
  EXPECT_EQ("false", Call("ClearAll"));
  EXPECT_EQ(3, Traced("PX_CMilestones::ClearAll()\n", 5));
}

TEST_F(Milestones, GetMatchKeepsTheReachedStringsInArrayOrderAndTracesTheRest) {
  Reach({"star", "moon"});
  const HostCounts before = CountsOf(host);
  const std::vector<void*> elements = {host.String("moon"), host.String("sun"), host.String("star"), host.Int(7)};
  void* names = host.NewArray(elements);
  for (void* element : elements) host.Release(element);
  EXPECT_EQ("[\"moon\",\"star\"]", Call("GetMatch", {host.ObjectValue(names)}));
  host.ReleaseObject(names);
  EXPECT_EQ(1, Traced("PX_CMilestones::GetMatch() Ignoring non-string at 3, PropName=3, type=0\n", 3));
  EXPECT_EQ(before, CountsOf(host));
  EXPECT_EQ("[]", Call("GetMatch"));
  EXPECT_EQ("[]", Call("GetMatch", {host.String("moon")}));
}
