// Injected storage faults, host side: one countdown per kind of call.
#include "Faults.h"

#include <atomic>

#include "pxos/host/FaultControl.h"

namespace pxos {

namespace {
// Calls left before the armed one; 0 when nothing is armed.
std::atomic<unsigned> gCountdown[internal::kFaultCallCount];

internal::FaultCall Kind(faults::Call call) {
  switch (call) {
    case faults::Call::Write: return internal::kFaultWrite;
    case faults::Call::Fsync: return internal::kFaultFsync;
    case faults::Call::Rename: return internal::kFaultRename;
    case faults::Call::Close: return internal::kFaultClose;
  }
  return internal::kFaultWrite;
}
}  // namespace

namespace internal {
bool FaultDue(FaultCall call) {
  std::atomic<unsigned>& left = gCountdown[call];
  unsigned now = left.load();
  while (now != 0) {
    if (left.compare_exchange_weak(now, now - 1)) return now == 1;
  }
  return false;
}
}  // namespace internal

namespace faults {
void FailNth(Call call, unsigned n) { gCountdown[Kind(call)] = n; }
bool Armed(Call call) { return gCountdown[Kind(call)] != 0; }
void DisarmAll() {
  for (auto& left : gCountdown) left = 0;
}
}  // namespace faults

}  // namespace pxos
