// PX.Touchscreen on the device root: the calibration file written whole or not at all, the
// driver's coefficient files one by one, the calibration marker removed only on success, and
// the raw coordinates.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/AtomicFileControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "PluginFixture.h"

namespace {
// Each test seeds this file with nines, so a file left unchanged by a failed call is easy to see.
const std::string kPointercal = "/flags/pointercal";
// The marker exists before each call and is removed only by a calibration that succeeds.
const std::string kForceCal = "/tmp/force_cal";
// The driver folder holds the coefficient files a0 to a6 and the raw coordinate files x0 and y1.
const std::string kDriver = "/sys/devices/platform/px2000-touchscreen/";
// This is the level-1 error for a calibration that is refused before anything is written.
const std::string kUnusable = "TouchscreenPlugin::calibrate: unusable calibration ignored\n";
namespace Host = Plovix::Tessel::Host;

class PluginTouchscreen : public PluginTest {
 protected:
  // SetUp creates the marker, seeds the calibration file and clears the debug capture.
  void SetUp() override {
    PluginTest::SetUp();
    pxtest::WriteFile(kForceCal, "");
    pxtest::WriteFile(kPointercal, "9 9 9 9 9 9 9\n");
    Host::ClearCapturedDebug();
  }
  // The counts are taken before the argument values are made, and the call releases them, so no
  // adjustment is needed.
  std::string Call(const std::string& method, const std::vector<int>& args = {}) {
    const HostCounts before = CountsOf(host);
    std::vector<void*> values;
    for (int a : args) values.push_back(host.Int(a));
    return CallAndDescribe("PX.Touchscreen", method, values, before);
  }
  // The files a0 to a6 are joined by spaces, with "-" for a missing file. The a3 case makes a3 a
  // folder, and its empty reading gives a double space, as in "1 2 3  5 6 7".
  std::string Coefficients() {
    std::string all;
    for (int k = 0; k < 7; ++k) {
      const std::string file = kDriver + "a" + std::to_string(k);
      all += (k ? " " : "") + (pxtest::Exists(file) ? pxtest::ReadFile(file) : std::string("-"));
    }
    return all;
  }
  // Only level-1 lines are collected, whatever their module.
  static std::string Errors() {
    std::string text;
    for (const Host::DebugLine& line : Host::CapturedDebug()) {
      if (line.level == 1) text += line.text;
    }
    return text;
  }
};
}  // namespace

TEST_F(PluginTouchscreen, CalibrateWritesBothPlacesAndRemovesTheMarker) {
  EXPECT_EQ("true", Call("calibrate", {1, 2, 3, 4, 5, 6, 7}));
  // The calibration file moves the first value of each triple to its end (1 2 3 becomes 2 3 1),
  // while the driver files take the values in argument order.
  EXPECT_EQ("2 3 1 5 6 4 7\n", pxtest::ReadFile(kPointercal));
  EXPECT_EQ("1 2 3 4 5 6 7", Coefficients());
  EXPECT_FALSE(pxtest::Exists(kForceCal));
  EXPECT_EQ("TouchscreenPlugin::calibrate\n\t1 2 3 4 5 6 7\n", Host::CapturedDebugText());

  EXPECT_EQ("true", Call("calibrate", {-65536, 0, 2147483647, -1, 10, -20, 30}));  // no marker now: still true
  // Large and negative values, including 2147483647, are written unchanged in the same order.
  EXPECT_EQ("0 2147483647 -65536 10 -20 -1 30\n", pxtest::ReadFile(kPointercal));
  // A determinant of 2^32 is not zero, though it wraps to zero in 32 bits.
  EXPECT_EQ("true", Call("calibrate", {0, 65536, 0, 0, 0, 65536, 1}));
  // The reordered values are written, which shows the call was accepted.
  EXPECT_EQ("65536 0 0 0 65536 0 1\n", pxtest::ReadFile(kPointercal));
}

TEST_F(PluginTouchscreen, FailedCalibrations) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<int> args;
    // pointercal is "" for the case whose /flags folder is gone; errors is the text of the level-1
    // lines.
    std::string pointercal, coefficients, errors;
  } cases[] = {
      {"six arguments", [] {}, {1, 2, 3, 4, 5, 6}, "9 9 9 9 9 9 9\n", "- - - - - - -", ""},
      {"a3 cannot be opened",
       [] { pxtest::MakeDirs(kDriver + "a3"); },
       {1, 2, 3, 4, 5, 6, 7},
       "2 3 1 5 6 4 7\n",
       "1 2 3  5 6 7",
       "Can't open " + kDriver + "a3 for writing\n"},
      {"the atomic replacement fails",
       [] { Host::InjectAtomicFault(Host::AtomicFault::Rename); },
       {1, 2, 3, 4, 5, 6, 7},
       "9 9 9 9 9 9 9\n",
       "1 2 3 4 5 6 7",
       "fcloseAtomic of " + kPointercal + " failed\n"},
      // Calibrations the driver would divide by zero with, or that map the panel onto a line.
      {"zero divisor", [] {}, {1, 2, 3, 4, 5, 6, 0}, "9 9 9 9 9 9 9\n", "- - - - - - -", kUnusable},
      {"all zero", [] {}, {0, 0, 0, 0, 0, 0, 0}, "9 9 9 9 9 9 9\n", "- - - - - - -", kUnusable},
      {"singular matrix", [] {}, {5, 2, 4, 7, 1, 2, 1}, "9 9 9 9 9 9 9\n", "- - - - - - -", kUnusable},
      {"no calibration folder",
       [] { pxtest::RemoveAll("/flags"); },
       {1, 2, 3, 4, 5, 6, 7},
       "",
       "1 2 3 4 5 6 7",
       "Cannot fopenAtomic " + kPointercal + " file for writing\n"},
  };
  // Each case rebuilds the driver folder, /flags and the seeded file before it arranges its fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pxtest::RemoveAll(kDriver);
    pxtest::MakeDirs(kDriver);
    pxtest::MakeDirs("/flags");
    pxtest::WriteFile(kPointercal, "9 9 9 9 9 9 9\n");
    c.arrange();
    Host::ClearCapturedDebug();
    // The two outputs are written independently: a failed a3 still leaves the calibration file
    // written, and a failed rename still leaves the driver files written. Either failure gives
    // false and keeps the marker.
    EXPECT_EQ("false", Call("calibrate", c.args));
    EXPECT_EQ(c.pointercal, pxtest::ReadFile(kPointercal));
    EXPECT_EQ(c.coefficients, Coefficients());
    EXPECT_EQ(c.errors, Errors());
    EXPECT_TRUE(pxtest::Exists(kForceCal));
  }
  // No atomic file is left open after any case, including the failed rename.
  EXPECT_EQ(0, Host::OpenAtomicCount());
}

TEST_F(PluginTouchscreen, RawCoordinates) {
  EXPECT_EQ("0", Call("getRawX"));  // as the device image has them
  EXPECT_EQ("0", Call("getRawY"));
  pxtest::WriteFile(kDriver + "x0", "512");
  pxtest::WriteFile(kDriver + "y1", "300\n");
  EXPECT_EQ("512", Call("getRawX"));
  EXPECT_EQ("300", Call("getRawY"));
  // Text that is not a number gives -1.
  pxtest::WriteFile(kDriver + "y1", "none");
  EXPECT_EQ("-1", Call("getRawY"));

  // A missing file gives -1 and one level-1 error; the full debug text also holds the call's entry
  // line.
  pxtest::RemoveAll(kDriver + "x0");
  Host::ClearCapturedDebug();
  EXPECT_EQ("-1", Call("getRawX"));
  EXPECT_EQ("TouchscreenPlugin::getRawX Unable to read " + kDriver + "x0\n", Errors());
  EXPECT_EQ("TouchscreenPlugin::getRawX\nTouchscreenPlugin::getRawX Unable to read " + kDriver + "x0\n",
            Host::CapturedDebugText());
}
