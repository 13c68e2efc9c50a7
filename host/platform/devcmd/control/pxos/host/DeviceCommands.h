// Host only: fakes for the device's own shell commands, one per command family, answering
// from the device root: "sync", "poweroff", "pxd-ctrl ...", "fbctrl ...",
// "echo TEXT > <file>", "mkdir -p <folder>", "/usr/bin/mfgmode.sh N", and the board profile's
// queries (" dmesg | grep BMA222" in /var/log/dmesg, "cat /proc/cmdline | grep -c mmcblk" and
// "grep root=/dev/mmcblk /proc/cmdline > /dev/null", the NOR region's start in /proc/iomem, the
// mfgmode.sh "ls -al" pipeline on its x bit) and the factory program's "ValidateBase.sh"
// (writes "/tmp/ValidateNANDResult"), and the boot loader's version query
// ("get-bootstrap-version2 < /dev/... > <file>": the version text into the file). Installed on the command runner
// (pxos/host/CommandControl.h); any other command stays unanswered and fails the test.
#pragma once
#include <functional>
#include <string>
#include "pxos/Export.h"

namespace pxos {
namespace device {

// Installs every family and starts from a device that is on, with nothing recorded. The
// factory tests' "ValidateCart.sh" (passes while "/PX/Cart" is a folder) and ADC read (copies
// "/sys/devices/system/adc/channel1" to "/tmp/adc1") are among them.
PXOS_API void InstallDeviceCommands();

// The next `times` runs of the family whose fake answers `prefix` ("sync", "poweroff",
// "pxd-ctrl", "fbctrl", "echo", "/usr/bin/mfgmode.sh", "get-bootstrap-version2") exit with
// `code` and change nothing.
PXOS_API void FailCommand(const std::string& prefix, int times, int code = 1);

// "poweroff" that succeeded: the host device is off. The hook, if any, runs then on the
// caller's thread (a session ends the program there).
PXOS_API bool PoweredOff();
PXOS_API void OnPowerOff(std::function<void()> hook);
PXOS_API int Syncs();

// The daemon's settings from "pxd-ctrl set volume|backlight N"; -1 before any.
PXOS_API int DaemonVolume();
PXOS_API int DaemonBacklight();
// The last "fbctrl <device> set blank N" for that device; -1 before any.
PXOS_API int FramebufferBlank(const std::string& device);
// The last mode passed to "/usr/bin/mfgmode.sh"; -1 before any.
PXOS_API int MfgModeSet();

// What the boot loader's version query writes ("1.0.0\n" after InstallDeviceCommands).
PXOS_API void SetBootstrapVersion(const std::string& text);

}  // namespace device
}  // namespace pxos
