// Injected storage faults, device side: none.
#include "Faults.h"

namespace pxos {
namespace internal {

bool FaultDue(FaultCall) { return false; }

}  // namespace internal
}  // namespace pxos
