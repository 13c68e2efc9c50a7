// PX.Touchscreen on plain files: the persistent calibration (the factory program writes the
// same line), the touch driver's files, and the marker that asks for a calibration at start.
#include "touch/TouchscreenPlugin.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "Plovix/Tessel/AtomicFile.h"
#include "entry/PluginDebug.h"
#include "pxos/FileSystem.h"

namespace {
const char kPointercal[] = "/flags/pointercal";
const char kForceCal[] = "/tmp/force_cal";
const char kDriverFolder[] = "/sys/devices/platform/px2000-touchscreen/";
const int kCoefficients = 7;

// One "%d" from a driver file; -1 when it cannot be read.
int ReadRaw(const char* name, const char* method) {
  const std::string path = std::string(kDriverFolder) + name;
  int value = -1;
  FILE* file = pxos::Fopen(path.c_str(), "r");
  if (file == nullptr) {
    debugMPI_.DebugOut(kPluginError, "TouchscreenPlugin::%s Unable to read %s\n", method, path.c_str());
    return value;
  }
  if (fscanf(file, "%d", &value) != 1) value = -1;
  fclose(file);
  return value;
}

// The driver maps a raw point through x' = (a0 + a1 x + a2 y) / a6 and y' = (a3 + a4 x + a5 y) / a6:
// a zero divisor, or a matrix that folds the panel onto a line, would leave the touch screen
// unusable until the next factory calibration.
bool IsUsable(const int a[kCoefficients]) {
  const int64_t determinant = int64_t{a[1]} * a[5] - int64_t{a[2]} * a[4];
  return a[6] != 0 && determinant != 0;
}
}  // namespace

int WriteCalibrationData(int a0, int a1, int a2, int a3, int a4, int a5, int a6) {
  bool ok = true;
  FILE* file = Plovix::Tessel::fopenAtomic(kPointercal, "w");
  if (file == nullptr) {
    debugMPI_.DebugOut(kPluginError, "Cannot fopenAtomic %s file for writing\n", kPointercal);
    ok = false;
  } else {
    fprintf(file, "%d %d %d %d %d %d %d\n", a1, a2, a0, a4, a5, a3, a6);
    if (Plovix::Tessel::fcloseAtomic(file) != 0) {
      debugMPI_.DebugOut(kPluginError, "fcloseAtomic of %s failed\n", kPointercal);
      ok = false;
    }
  }
  const int a[kCoefficients] = {a0, a1, a2, a3, a4, a5, a6};
  for (int k = 0; k < kCoefficients; ++k) {
    const std::string path = std::string(kDriverFolder) + "a" + std::to_string(k);
    FILE* driver = pxos::Fopen(path.c_str(), "w");
    if (driver == nullptr) {
      debugMPI_.DebugOut(kPluginError, "Can't open %s for writing\n", path.c_str());
      ok = false;
      continue;
    }
    fprintf(driver, "%d", a[k]);
    fclose(driver);
  }
  return ok ? 1 : 0;
}

void TouchscreenPlugin::calibrate(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  debugMPI_.DebugOut(kPluginTrace, "TouchscreenPlugin::calibrate\n");
  if (fn->mArgCount < kCoefficients) {
    debugMPI_.DebugOut(kPluginTrace, "Not enough arguments passed.  Ignoring calibration data.\n");
    ext->SetBool(ext, fn->mResult, 0);
    return;
  }
  int a[kCoefficients] = {};
  for (int k = 0; k < kCoefficients; ++k) ext->GetInt(ext, fn->mArgs[k], &a[k]);
  debugMPI_.DebugOut(kPluginTrace, "\t%d %d %d %d %d %d %d\n", a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  if (!IsUsable(a)) {
    // The stored calibration and the driver's coefficients stay as they were.
    debugMPI_.DebugOut(kPluginError, "TouchscreenPlugin::calibrate: unusable calibration ignored\n");
    ext->SetBool(ext, fn->mResult, 0);
    return;
  }
  const bool written = WriteCalibrationData(a[0], a[1], a[2], a[3], a[4], a[5], a[6]) != 0;
  // The framework offers the calibration again at start-up while the marker stays.
  if (written) pxos::Unlink(kForceCal);
  ext->SetBool(ext, fn->mResult, written ? 1 : 0);
}

void TouchscreenPlugin::getRawX(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "TouchscreenPlugin::getRawX\n");
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, ReadRaw("x0", "getRawX"));
}

void TouchscreenPlugin::getRawY(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "TouchscreenPlugin::getRawY\n");
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, ReadRaw("y1", "getRawY"));
}
