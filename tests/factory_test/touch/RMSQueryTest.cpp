// The RMS title's query: every subset of configured limits, for screen class 1 (the _L
// limits) and the larger classes, in the fixed order with "\&" between parameters.
#include <gtest/gtest.h>

#include <string>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "config/SysConfig.h"
#include "hwtests/touch/LCDTouch.h"

namespace {
struct Limit {
  const char* lines;  // configuration lines of this limit
  const char* param;
  const char* large;  // value on classes 2 and up
  const char* small;  // value on class 1
};
// X and Y are written with their _L twins beside them: the class decides which one is sent.
const Limit kLimits[] = {
    {"_RMSAll_Limit=\"2.5\";\n", "RMSALL=", "2.5", "2.5"},
    {"_RMS_Avg_Limit=\"1.5\";\n", "Avg=", "1.5", "1.5"},
    {"_RMS_MaxAbsErr_Limit_X_L=\"5\";\n_RMS_MaxAbsErr_Limit_X=\"3\";\n", "MaxAbsErrX=", "3", "5"},
    {"_RMS_MaxAbsErr_Limit_Y=\"4\";\n_RMS_MaxAbsErr_Limit_Y_L=\"6\";\n", "MaxAbsErrY=", "4", "6"},
    {"_RMS_TouchToTarget_Limit=\"4\";\n", "TouchToTarget=", "4", "4"},
};
}  // namespace

TEST(TollgateRMSQuery, EverySubsetOfLimitsOnBothScreenClasses) {
  factorytest::LayProgram();
  for (int subset = 0; subset < 32; ++subset) {
    std::string config = "_BoardRevLevel=\"B3\";\n";
    for (int i = 0; i < 5; ++i)
      if (subset & (1 << i)) config += kLimits[i].lines;
    pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", config);
    CSysConfig sys;
    ASSERT_EQ(0, sys.ReadConfigFile());
    for (int screenClass : {1, 2, 4}) {
      std::string want;
      for (int i = 0; i < 5; ++i) {
        if (!(subset & (1 << i))) continue;
        want += want.empty() ? "?" : "\\&";
        want += std::string(kLimits[i].param) + (screenClass == 1 ? kLimits[i].small : kLimits[i].large);
      }
      EXPECT_EQ(want, CLCDTouch::RMSQuery(sys, screenClass).raw()) << "subset " << subset << " class " << screenClass;
    }
  }
}
