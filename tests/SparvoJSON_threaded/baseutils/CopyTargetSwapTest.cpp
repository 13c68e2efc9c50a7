// A copy's target that comes and goes as a FIFO without a reader while copies create it: a FIFO
// appearing after the copy looked at the name fails the copy at once, and no copy waits there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <SparvoJSON/TesselInterface.h>
#include "../../common/FifoSwap.h"
#include "DeviceRootEnvironment.h"

TEST(CopyTargetSwap, AFifoAppearingAtTheTargetNeverHoldsTheCopy) {
  const std::string target = "/PX/Bulk/Data/swap/target";
  pxtest::WriteFile("/PX/Bulk/Data/swap/source", "bytes");
  const pxtest::SwapOutcome outcome = pxtest::WriteWhileAFifoComesAndGoes(
      target,
      [&] {
        return CTesselInterface::CpFile("/PX/Bulk/Data/swap/source", target.c_str(), true)
                   ? pxtest::SwapWrite::kMade
                   : pxtest::SwapWrite::kRefused;
      },
      100000);
  EXPECT_TRUE(outcome.finished) << "a copy waited at the FIFO";
  EXPECT_GT(outcome.made, 0);
  EXPECT_GT(outcome.refused, 0);
}
