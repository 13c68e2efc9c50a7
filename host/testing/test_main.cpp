// Test main: a fresh device root for the process, and no command left unanswered.
#include <gtest/gtest.h>

#include "DeviceRootEnvironment.h"
#include "pxos/host/CommandControl.h"

namespace {
class DeviceEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    EXPECT_EQ(0, pxos::commands::UnknownCount()) << "a command ran with no fake installed";
    pxtest::TearDownDeviceRoot();
  }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // discovery: no device needed
  pxtest::SetUpDeviceRoot();
  ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
  return RUN_ALL_TESTS();
}
