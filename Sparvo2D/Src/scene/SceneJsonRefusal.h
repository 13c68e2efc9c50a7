// How the entries of the JSON scene loader refuse a load that runs out of memory.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

#include <Sparvo2D/CSceneLoaderJson.h>
#include "scene/RefusedLoad.h"

namespace scenejson {

template <typename T>
void Truncate(std::vector<T>& list, size_t count) {
  if (list.size() > count) list.erase(list.begin() + static_cast<std::ptrdiff_t>(count), list.end());
}

// A load whose actor copies would pass their budget: refused as a lack of memory is, its own
// report made where it was found.
struct CopyBudgetSpent : std::bad_alloc {
  const char* what() const noexcept override { return "actor copies over budget"; }
};

}  // namespace scenejson

template <typename R, typename F>
R CSceneLoaderJson::refusingNoMemory(const char* where, F body) {
  // An entry called by another one leaves the refusal to the outermost.
  if (mEntered > 0) return body();
  struct Leave {
    int& entered;
    ~Leave() { --entered; }
  } leave{++mEntered};
  // Objects made by a refused load must not answer later IDs half built.
  const size_t scene = mSceneActors.size(), billboards = mBillboards.size(), sprites = mSprites.size(),
               cels = mSpriteCels.size(), actors = mActors.size(), pieces = mAvatarPieces.size();
  try {
    return body();
  } catch (const std::bad_alloc& e) {
    scenejson::Truncate(mSceneActors, scene);
    scenejson::Truncate(mBillboards, billboards);
    scenejson::Truncate(mSprites, sprites);
    scenejson::Truncate(mSpriteCels, cels);
    scenejson::Truncate(mActors, actors);
    scenejson::Truncate(mAvatarPieces, pieces);
    if (dynamic_cast<const scenejson::CopyBudgetSpent*>(&e) == nullptr) scenememory::ReportRefusedLoad(where, nullptr);
    return R();
  }
}
