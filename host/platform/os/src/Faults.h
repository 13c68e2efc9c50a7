// Injected storage faults: the host side counts calls and fails the armed one, the device
// side never fails.
#pragma once

namespace pxos {
namespace internal {

enum FaultCall { kFaultWrite, kFaultFsync, kFaultRename, kFaultClose, kFaultCallCount };

// True when this call is to fail with EIO.
bool FaultDue(FaultCall call);

}  // namespace internal
}  // namespace pxos
