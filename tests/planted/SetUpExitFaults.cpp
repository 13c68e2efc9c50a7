// A global environment's set-up that ends the process keeps the test from running, whatever the
// code: the test fails. Each test names the code its run ends with (one environment serves the
// program, so the set-up reads the selected test from the filter). Run by the plain tree's
// planted faults only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {
class EndingSetUp : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string filter = ::testing::GTEST_FLAG(filter);
    _exit(filter.find("WithSuccess") != std::string::npos ? 0 : 77);
  }
};
::testing::Environment* const kEnding = ::testing::AddGlobalTestEnvironment(new EndingSetUp);
}  // namespace

TEST(PlantedSetUpExit, WithTheSkipCode) { SUCCEED(); }

TEST(PlantedSetUpExit, WithSuccess) { SUCCEED(); }
