// Host only: what was sent on the report sockets, for tests. Each socket is one end of a
// local socket pair; the stand-in reads the other end.
#pragma once
#include <string>
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

// Every byte sent so far on the sockets created for that path, in order.
TESSEL_API std::string ReportBytes(const std::string& path);
// While set, CreateReportSocket fails (-1).
TESSEL_API void FailReportSockets(bool fail);
TESSEL_API void ResetReports();

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
