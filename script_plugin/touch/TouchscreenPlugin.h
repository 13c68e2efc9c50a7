// PX.Touchscreen: the calibration title stores a new touch calibration (seven coefficients
// a0 to a6) and reads the touch controller's raw coordinates.
#pragma once
#include "PluginInterface.h"

class TouchscreenPlugin {
 public:
  // calibrate(a0, ..., a6): true when the calibration file and all seven driver files were
  // written; "/tmp/force_cal" is removed then.
  static void calibrate(FnInfo* fn);
  static void getRawX(FnInfo* fn);  // the driver's raw x, -1 when it cannot be read
  static void getRawY(FnInfo* fn);
};

// Writes "/flags/pointercal" atomically (as a1 a2 a0 a4 a5 a3 a6) and each coefficient to
// its driver file; every step runs even after one failed. Non-zero when all succeeded.
int WriteCalibrationData(int a0, int a1, int a2, int a3, int a4, int a5, int a6);
