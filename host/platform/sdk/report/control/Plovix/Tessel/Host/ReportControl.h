// Host only: what was sent on the report sockets, for tests. Each socket is one end of a
// local socket pair; the stand-in reads the other end.
#pragma once
#include <functional>
#include <string>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// The bytes sent so far on the sockets created for that path, in order: the newest 64 KiB.
TESSEL_API std::string ReportBytes(const std::string& path);
// While set, CreateReportSocket fails (-1).
TESSEL_API void FailReportSockets(bool fail);
// While set, the service hangs up on each new socket before reading anything (as a listener
// that accepts and closes at once): what is sent there is lost, and a send fails with EPIPE.
TESSEL_API void HangUpReportSockets(bool hangUp);
TESSEL_API void ResetReports();
// Called with the path each time a socket is created, before anything is sent on it (so a test
// can see what had happened when a message went out); null to stop. ResetReports clears it.
TESSEL_API void OnReportSocket(std::function<void(const std::string& path)> watcher);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
