// Reports of the actor: the data library's assertion with the actor's unit name.
#pragma once
#include <SparvoJSON/BaseUtils.h>

#define ACTOR_ASSERT(condition, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CActor2D", __LINE__, __VA_ARGS__)
