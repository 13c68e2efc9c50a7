/*
 * Returns the fixed data folder, which ends in a slash, as a std::string.
 */
#include "SystemDataPaths.h"

namespace SparvoInternal {
std::string DataFolder() { return "/PX/Bulk/Data/"; }
}  // namespace SparvoInternal
