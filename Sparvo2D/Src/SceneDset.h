// Pieces of the dataset scene loader: its reports and the record sizes.
#pragma once
#include <cstdint>

#include "BaseUtils.h"

#define SCENE_DSET_ASSERT(condition, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CSceneLoaderDset", __LINE__, __VA_ARGS__)

namespace scenedset {
const uint32_t kElementSize = 36;
const uint32_t kBillboardSize = 44;
const uint32_t kAvatarPieceSize = 48;
const uint32_t kOperationSize = 12;
const uint32_t kActorSize = 44;
}  // namespace scenedset
