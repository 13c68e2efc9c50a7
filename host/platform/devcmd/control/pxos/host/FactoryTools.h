// Host only: fakes for the outside tools the factory program's tests start (the media player
// with its test titles, the touch tools, the companion scripts with their result files, the
// Wi-Fi line, the manufacturing-data tool) and a fixture that writes a device file at a
// virtual time. Each tool exits 0 and writes nothing until a test says otherwise.
#pragma once
#include <cstdint>
#include <string>
#include "pxos/Export.h"

namespace pxos {
namespace factory {

// Installs every tool (and "rm -f <file>", "arecord", "aplay", and "i2c-ctl" of
// pxos/host/I2cDevices.h), forgetting earlier settings; `programFolder` is where the program and
// its scripts live (with its trailing '/').
PXOS_API void InstallFactoryTools(const std::string& programFolder = "/PX/Base/Tollgate/");

// What one tool does when it runs: its exit code and the first line it leaves in its result
// file (nothing is written when `line` is empty). Tools by name: a script ("ResetUnit.sh",
// "DisableMfg.sh", "DeleteMfg.sh", "mkMfgCartSD.sh", "FlashSPIBoot.sh", "ManADCCal.sh",
// "BackLightCal.sh", whose line is the level it leaves in the backlight's brightness file),
// a title of the media player ("RMS_test.swf", "LinearityTest.swf", ...; the RMS titles write
// "/tmp/RMSTestResult"), "new-calib", "ts-rawtest", "ts-rawtest-optical", "scribo", "wifi"
// (the "dmesg | fgrep mac=" line into "/tmp/TestWiFiResult"), the calibration titles
// "Calibrate.swf" and "calibrate.swf" (their line goes to "/flags/pointercal"), and the bench's
// "setcal", "killall", "modprobe", "foot4i.sh" (the report script, named "<folder>/foot4i.sh"),
// "SetupNANDCartridge.sh" and "remount" (the "mount -o remount,rw /PX/Cart" line).
// The bench also answers "mv -f <from> <to>", "ls <file>" and "cat <file>" on the device root, the controller's
// power line ("[ -d /sys/devices/virtual/gpio/gpio2130 ] || echo 2130 > /sys/class/gpio/export"
// makes that folder, the "&& ... unexport" line removes it, the "echo \"[ -d ...\"" lines print),
// and "mount | grep -c /PX/Cart".
PXOS_API void SetTool(const std::string& name, int exitCode, const std::string& line = "");

// The manufacturing-data tool's store: "mfgdata get <key> > <file>" and "mfgdata set <key> <values>".
PXOS_API std::string MfgDataValue(const std::string& key);  // "" when never set
PXOS_API void SetMfgDataValue(const std::string& key, const std::string& value);
// The exit code of the next "mfgdata set" runs (0 again after `times` runs).
PXOS_API void FailMfgDataSet(int times, int exitCode = 1);

// Kernel modules: "modprobe <m>" loads, "modprobe -r <m>" unloads; none is loaded at first.
PXOS_API bool ModuleLoaded(const std::string& module);
PXOS_API void SetModuleLoaded(const std::string& module, bool loaded);
// The cartridge at "/PX/Cart": "SetupNANDCartridge.sh start" mounts it (making the folder),
// "stop" unmounts it; not mounted at first.
PXOS_API bool CartridgeMounted();
PXOS_API void SetCartridgeMounted(bool mounted);

// Writes `content` to a device file once the SDK's virtual clock reaches `msecs`.
PXOS_API void WriteFileAt(const std::string& path, const std::string& content, uint64_t msecs);

}  // namespace factory
}  // namespace pxos
