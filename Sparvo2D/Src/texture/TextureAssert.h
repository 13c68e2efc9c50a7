// Reports of the texture classes: the data library's assertion with this library's unit names.
#pragma once
#include <SparvoJSON/BaseUtils.h>

#define TEXTURE_ASSERT(condition, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CTexture", __LINE__, __VA_ARGS__)
#define TEXTURE_PNG_ASSERT(condition, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CTexturePNG", __LINE__, __VA_ARGS__)
