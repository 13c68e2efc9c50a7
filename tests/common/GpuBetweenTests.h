// The graphics driver's kept heap and the simulated core's records, reset between the tests of
// a whole run (pxtest::BetweenTests).
#pragma once
#include <tg4/Memory.h>
#include "pxgpu/host/GpuSimControl.h"

namespace pxtest {

inline void ResetGpu() {
  EGL::MemoryHeap::CleanFreeHeap();
  pxgpu::sim::ResetRecords();
}

}  // namespace pxtest
