// The data library's singletons, made again on first use by the next test of a whole run
// (pxtest::BetweenTests).
#pragma once
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/LogFile.h>
#include <SparvoJSON/Milestones.h>
#include <SparvoJSON/SystemData.h>

namespace pxtest {

// The objects a whole run set aside: kept, not deleted. A singleton made for the process frees
// nothing it owns when deleted, and code that took its pointer may still hold it.
inline std::vector<void*>& SetAside() {
  static std::vector<void*>* kept = new std::vector<void*>;
  return *kept;
}

template <class T>
void SetAside(T*& instance) {
  if (instance != nullptr) SetAside().push_back(instance);
  instance = nullptr;
}

inline void ResetDataSingletons() {
  CLogFile::Destroy();
  SetAside(CSystemData::mInstance);
  SetAside(CMilestones::mpInstance);
  SetAside(BaseUtils::mInstance);
}

}  // namespace pxtest
