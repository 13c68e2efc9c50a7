// Reports of the costume code: the data library's assertion with the costume's unit name.
#pragma once
#include <SparvoJSON/BaseUtils.h>

#define COSTUME_ASSERT(condition, line, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CAvatarCostume", line, __VA_ARGS__)
