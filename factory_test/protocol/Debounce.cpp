// The debounce window, measured on the SDK's clock (virtual in tests) in microseconds, the
// unit of clock().
#include "protocol/Debounce.h"

#include "Plovix/Tessel/KernelMPI.h"

namespace {
clock_t Now() { return static_cast<clock_t>(Plovix::Tessel::CKernelMPI().GetElapsedTimeAsUSecs()); }
}  // namespace

Cdebounce::Cdebounce() : mArmed(false), mSetTime(0), mTestTime(0), mElapsed(0.0) {}

void Cdebounce::Set() {
  mSetTime = Now();
  mArmed = true;
}

bool Cdebounce::Test() {
  if (!mArmed) return false;
  mTestTime = Now();
  mElapsed = static_cast<double>(mTestTime - mSetTime) / 1000000.0;
  return mElapsed < 0.05;
}
