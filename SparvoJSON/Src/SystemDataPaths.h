// The data folder as the directory layout gives it, for the units that come before it.
#pragma once
#include <string>

namespace SparvoInternal {
// CSystemData::GetDataPath() without the deprecation warning: "/PX/Bulk/Data/".
std::string DataFolder();
}  // namespace SparvoInternal
