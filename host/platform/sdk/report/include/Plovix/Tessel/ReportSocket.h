// SDK report sockets: a connected stream socket to one of the device's report services.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {

// A connected socket descriptor, negative on failure; the caller closes it.
TESSEL_API int CreateReportSocket(const char* path);

}  // namespace Tessel
}  // namespace Plovix
