// The debounce window, measured on the SDK's clock (virtual in tests) in microseconds, the
// unit of clock().
#include "protocol/Debounce.h"

#include "Plovix/Tessel/KernelMPI.h"

namespace {
clock_t Now() { return static_cast<clock_t>(Plovix::Tessel::CKernelMPI().GetElapsedTimeAsUSecs()); }
}  // namespace

Cdebounce::Cdebounce() : armed_(false), setTime_(0), testTime_(0), elapsed_(0.0) {}

void Cdebounce::Set() {
  setTime_ = Now();
  armed_ = true;
}

bool Cdebounce::Test() {
  if (!armed_) return false;
  testTime_ = Now();
  elapsed_ = static_cast<double>(testTime_ - setTime_) / 1000000.0;
  return elapsed_ < 0.05;
}
