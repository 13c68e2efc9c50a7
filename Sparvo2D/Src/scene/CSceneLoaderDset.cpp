// Dataset loading for titles and the library's loaders, and the place of each record: it
// must lie whole inside a live dataset before any of it is read.
#include <Sparvo2D/CSceneLoaderDset.h>

#include "scene/DsetReader.h"
#include "scene/SceneDset.h"

Glib::ustring CSceneLoaderDset::dsetExtension = ".dsetBin";

namespace {
// Every record an actor's load reads, checked before anything is built. Arrays may share
// records; the budget keeps repeated links from costing more than the blob's size.
bool CheckActor(const CDsetReader& r, uint32_t root) {
  // The budget starts at the blob's byte count. Each cel, billboard and avatar piece visited costs
  // one, and a cel's operations cost their count. A walk that revisits shared records therefore
  // stops once it has taken more steps than the blob has bytes.
  int64_t budget = r.size();
  uint32_t cels = 0, first = 0;
  // The actor record must fit whole. Its cel count sits at +36 and the link to the cel array at
  // +40, the same offsets actorCels reads later.
  if (!r.Fits(root, scenedset::kActorSize) || !r.U32(root + 36, cels) ||
      !r.Array(root + 40, cels, CSceneLoaderDset::kSpriteCelSize, first))
    return false;
  Glib::ustring text;
  for (uint32_t i = 0; i < cels; ++i) {
    const uint32_t cel = first + i * CSceneLoaderDset::kSpriteCelSize;
    uint32_t ops = 0, opsAt = 0, boards = 0, boardsAt = 0, pieces = 0, piecesAt = 0;
    // Each cel's label string starts at its offset 0, and its three count/link pairs sit at
    // +8/+12, +16/+20 and +24/+28.
    if (--budget < 0 || !r.String(cel, text) || !r.U32(cel + 8, ops) ||
        !r.Array(cel + 12, ops, scenedset::kOperationSize, opsAt) || !r.U32(cel + 16, boards) ||
        !r.Array(cel + 20, boards, scenedset::kBillboardSize, boardsAt) || !r.U32(cel + 24, pieces) ||
        !r.Array(cel + 28, pieces, scenedset::kAvatarPieceSize, piecesAt))
      return false;
    // Operations hold no strings, so they are charged in bulk; ops is at most 2^32 − 1 and budget
    // is 64-bit, so the subtraction cannot wrap.
    budget -= ops;
    for (uint32_t b = 0; b < boards; ++b)
      if (--budget < 0 || !r.String(boardsAt + b * scenedset::kBillboardSize + 4, text)) return false;
    for (uint32_t p = 0; p < pieces; ++p) {
      const uint32_t piece = piecesAt + p * scenedset::kAvatarPieceSize;
      if (--budget < 0 || !r.String(piece + 4, text) || !r.String(piece + 8, text)) return false;
    }
    // This catches a large ops count on a cel with no billboards or pieces: blob size 100 and ops
    // 150 leave budget at -51 and refuse the actor.
    if (budget < 0) return false;
  }
  return true;
}
}  // namespace

boost::shared_array<unsigned char> CSceneLoaderDset::LoadDset(Glib::ustring path, void*& root) {
  root = nullptr;
  std::shared_ptr<tDsetFile> file(new tDsetFile);
  if (!LoadDsetFile(path, *file)) return boost::shared_array<unsigned char>();
  root = file->blob.get() + file->root;
  return RegisterDsetFile(file);
}

CSceneLoaderDset::CSceneLoaderDset() : mCostume(nullptr), mTextureSheet(nullptr) {
  mAvatarPieces.reserve(1000);
  mBillboardChunks.reserve(1000);
}

CSceneLoaderDset::~CSceneLoaderDset() = default;

void CSceneLoaderDset::setCostume(AvatarCostume* costume) { mCostume = costume; }
void CSceneLoaderDset::setTextureSheet(CTextureSheet* sheet) { mTextureSheet = sheet; }
void CSceneLoaderDset::setDefaultPath(Glib::ustring path) { mDefaultPath = path; }

std::shared_ptr<const tDsetFile> CSceneLoaderDset::datasetOf(const void* record, uint32_t bytes, uint32_t& at,
                                                             const char* caller) {
  std::shared_ptr<const tDsetFile> file = record ? FindDsetFile(record, bytes, at) : nullptr;
  if (caller) SCENE_DSET_ASSERT(file != nullptr, scenedset::kOutside, caller);
  return file;
}

// The previous own dataset is dropped first, so a failed load leaves none; root is published and
// the file registered only after CheckActor has passed.
bool CSceneLoaderDset::loadActorDataset(const Glib::ustring& path, const tDsetActor2D*& root) {
  root = nullptr;
  mOwnDataset.reset();
  std::shared_ptr<tDsetFile> file(new tDsetFile);
  if (!LoadDsetFile(path, *file)) return false;
  if (!CheckActor(file->reader, file->root)) {
    SCENE_DSET_ASSERT(false, "CSceneLoaderDset::LoadDataset dataset \"%s\" is damaged.", path.c_str());
    return false;
  }
  root = reinterpret_cast<const tDsetActor2D*>(file->blob.get() + file->root);
  mOwnDataset = RegisterDsetFile(file);
  return true;
}

bool CSceneLoaderDset::actorCels(const tDsetActor2D* root, const tDsetGraphicElement*& element, uint32_t& count,
                                 const tDsetSpriteCel*& cels) {
  uint32_t at = 0, first = 0;
  const std::shared_ptr<const tDsetFile> file = datasetOf(root, scenedset::kActorSize, at, nullptr);
  if (!file || !file->reader.U32(at + 36, count) || !file->reader.Array(at + 40, count, kSpriteCelSize, first))
    return false;
  // The actor's record begins with its graphic element, so the same address serves both.
  element = reinterpret_cast<const tDsetGraphicElement*>(root);  // at offset 0
  cels = count ? reinterpret_cast<const tDsetSpriteCel*>(file->blob.get() + first) : nullptr;
  return true;
}

bool CSceneLoaderDset::celLabel(const tDsetSpriteCel* record, Glib::ustring& label) {
  uint32_t at = 0;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kSpriteCelSize, at, nullptr);
  return file && file->reader.String(at, label);
}

bool CSceneLoaderDset::arrayInside(const void* records, unsigned long count, uint32_t size, const char* caller) {
  uint32_t at = 0;
  // The division test keeps count × size from wrapping: with size 16, a count of 2^28 would give
  // 2^32, and it fails because 2^28 exceeds UINT32_MAX / 16.
  const bool inside = count <= UINT32_MAX / size && records && FindDsetFile(records, count * size, at);
  SCENE_DSET_ASSERT(inside, scenedset::kOutside, caller);
  return inside;
}
