// A global environment's set-up that skips (a fixture this machine lacks) keeps every test from
// starting: each is skipped, never passed. Run by the plain tree's planted faults only.
#include <gtest/gtest.h>

namespace {
class SkippingSetUp : public ::testing::Environment {
 public:
  void SetUp() override { GTEST_SKIP() << "the fixture is not on this machine"; }
};
::testing::Environment* const kSkipping = ::testing::AddGlobalTestEnvironment(new SkippingSetUp);
}  // namespace

TEST(PlantedSetUpSkip, NeverStarts) { SUCCEED(); }
