// Pieces of the dataset scene loader: its reports and the record sizes.
#pragma once
#include <cstdint>

#include <Sparvo2D/CSceneLoaderDset.h>
#include <SparvoJSON/BaseUtils.h>

#define SCENE_DSET_ASSERT(condition, ...) \
  BaseUtils::Instance()->Assert((condition) ? 1 : 0, "Sparvo2D/Src/CSceneLoaderDset", __LINE__, __VA_ARGS__)

namespace scenedset {
const char kOutside[] = "CSceneLoaderDset::%s record is not inside the dataset";
const uint32_t kElementSize = sizeof(tDsetGraphicElement);
const uint32_t kBillboardSize = sizeof(tDsetBillboard);
const uint32_t kAvatarPieceSize = sizeof(tDsetAvatarPiece);
const uint32_t kOperationSize = sizeof(tDsetOperation);
const uint32_t kActorSize = sizeof(tDsetActor2D);
}  // namespace scenedset
