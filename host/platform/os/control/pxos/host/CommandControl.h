// Host only: the command runner's fakes and record, for tests.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "pxos/Export.h"

namespace pxos {
namespace commands {

// A fake answers every command line that starts with `prefix`; returns a wait status
// (use ExitStatus(n) for a normal exit with code n). The longest matching prefix wins.
using Fake = std::function<int(const std::string& commandLine)>;
PXOS_API void InstallFake(const std::string& prefix, Fake fake);
PXOS_API void ClearFakes();
PXOS_API std::vector<std::string> Recorded();
PXOS_API void ClearRecorded();
PXOS_API int UnknownCount();
PXOS_API int ExitStatus(int code);

}  // namespace commands
}  // namespace pxos
