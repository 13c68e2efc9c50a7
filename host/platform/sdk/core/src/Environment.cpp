// Environment switches of the SDK stand-in.
#include <cstdlib>
#include <cstring>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

const char* EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

bool EnvFlag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::strcmp(v, "1") == 0;
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
