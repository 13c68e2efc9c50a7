// The factory tests' scripts and queries among the device command fakes.
#pragma once

namespace pxos {
namespace device {

void InstallFactoryScripts();

}  // namespace device
}  // namespace pxos
