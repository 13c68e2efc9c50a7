// The bench of the touch, cartridge and calibration tests among the factory tool fakes.
#pragma once
#include <string>

namespace pxos {
namespace factory {

// Installs the bench's commands; `folder` is the program's folder (with its trailing '/').
void InstallFactoryBench(const std::string& folder);
// The exit code a tool's setting gives (0 when never set) and the line it leaves.
int ToolCode(const std::string& name);
std::string ToolLine(const std::string& name);

}  // namespace factory
}  // namespace pxos
