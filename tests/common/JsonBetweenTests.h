// The data library's singletons, made again on first use by the next test of a whole run
// (pxtest::BetweenTests).
#pragma once
#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/Milestones.h>
#include <SparvoJSON/SystemData.h>

namespace pxtest {

inline void ResetDataSingletons() {
  CLogFile::Destroy();
  delete CSystemData::mInstance;
  CSystemData::mInstance = nullptr;
  delete CMilestones::mpInstance;
  CMilestones::mpInstance = nullptr;
  delete BaseUtils::mInstance;
  BaseUtils::mInstance = nullptr;
}

}  // namespace pxtest
