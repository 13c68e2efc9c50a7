// Trace output goes through the layer's own debug object at level 5.
#include <gtest/gtest.h>

#include <hostif/HostIfExports.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "util/HostOutput.h"

using namespace Plovix::Tessel;

TEST(HostOutput, FormatsThroughModule0x400AtLevel5) {
  Host::ClearCapturedDebug();
  HostOutput("n=%d s=%s\n", 12, "ok");
  HostOutput(nullptr);
  auto lines = Host::CapturedDebug();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(0x400, lines[0].module);
  EXPECT_EQ(5, lines[0].level);
  EXPECT_EQ("n=12 s=ok\n", lines[0].text);
  EXPECT_EQ(0, Debugging());
  FcDebugPanic();
}
