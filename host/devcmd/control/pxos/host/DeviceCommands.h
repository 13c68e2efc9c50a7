// Host only: fakes for the device's own shell commands, one per command family, answering
// from the device root: "sync", "poweroff", "pxd-ctrl ...", "fbctrl ...",
// "echo N > <file>", "mkdir -p <folder>" and "/usr/bin/mfgmode.sh N". Installed on the command runner
// (pxos/host/CommandControl.h); any other command stays unanswered and fails the test.
#pragma once
#include <functional>
#include <string>
#include "pxos/Export.h"

namespace pxos {
namespace device {

// Installs every family and starts from a device that is on, with nothing recorded.
PXOS_API void InstallDeviceCommands();

// The next `times` runs of the family whose fake answers `prefix` ("sync", "poweroff",
// "pxd-ctrl", "fbctrl", "echo", "/usr/bin/mfgmode.sh") exit with `code` and change nothing.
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

}  // namespace device
}  // namespace pxos
