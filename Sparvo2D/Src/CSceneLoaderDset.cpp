// Dataset loading for titles and the library's loaders, and the loader's own dataset: the
// place of each record is checked before any of it is read.
#include "CSceneLoaderDset.h"

#include "DsetReader.h"
#include "SceneDset.h"

// The suffix that CActor2D::loadFile looks for at the end of a path to choose dataset loading over
// JSON.
Glib::ustring CSceneLoaderDset::dsetExtension = ".dsetBin";

// Root is set to null first, so any failure leaves it null. On success it points into the returned
// blob and stays usable only while the caller holds that array.
boost::shared_array<unsigned char> CSceneLoaderDset::LoadDset(Glib::ustring path, void*& root) {
  root = nullptr;
  tDsetFile file;
  if (!LoadDsetFile(path, file)) return boost::shared_array<unsigned char>();
  root = file.blob.get() + file.root;
  return file.blob;
}

CSceneLoaderDset::CSceneLoaderDset() : mCostume(nullptr), mTextureSheet(nullptr) {
  mAvatarPieces.reserve(1000);
  mBillboardChunks.reserve(1000);
}

CSceneLoaderDset::~CSceneLoaderDset() = default;

void CSceneLoaderDset::setCostume(AvatarCostume* costume) { mCostume = costume; }
void CSceneLoaderDset::setTextureSheet(CTextureSheet* sheet) { mTextureSheet = sheet; }
void CSceneLoaderDset::setDefaultPath(Glib::ustring path) { mDefaultPath = path; }

// Turns a record pointer back into a blob offset. Pointers below the blob or past its end are
// refused, and then Fits decides whether `bytes` bytes from there lie inside. Example: a record
// 100 bytes into the blob with bytes 32 gives at 100 and asks Fits(100, 32).
bool CSceneLoaderDset::offsetOf(const void* record, uint32_t bytes, uint32_t& at) const {
  if (!mFile || !record) return false;
  const uintptr_t base = reinterpret_cast<uintptr_t>(mFile->blob.get());
  const uintptr_t p = reinterpret_cast<uintptr_t>(record);
  if (p < base || p - base > mFile->reader.size()) return false;
  at = static_cast<uint32_t>(p - base);
  return mFile->reader.Fits(at, bytes);
}

// Nothing is checked here, so pass only offsets that offsetOf, Array or checkActor have already
// accepted.
const void* CSceneLoaderDset::place(uint32_t at) const { return mFile->blob.get() + at; }

bool CSceneLoaderDset::loadActorDataset(const Glib::ustring& path, const tDsetActor2D*& root) {
  root = nullptr;
  // This replaces any dataset the loader held before. On each failure mFile is reset, so offsetOf
  // refuses every record after that.
  mFile.reset(new tDsetFile);
  if (!LoadDsetFile(path, *mFile)) {
    mFile.reset();
    return false;
  }
  // The whole actor is checked before the root is handed out; a damaged one is reported and no
  // root is given.
  if (!checkActor(mFile->root)) {
    SCENE_DSET_ASSERT(false, "CSceneLoaderDset::LoadDataset dataset \"%s\" is damaged.", path.c_str());
    mFile.reset();
    return false;
  }
  root = static_cast<const tDsetActor2D*>(place(mFile->root));
  return true;
}

bool CSceneLoaderDset::actorCels(const tDsetActor2D* root, const tDsetGraphicElement*& element, uint32_t& count,
                                 const tDsetSpriteCel*& cels) {
  // The cel count is read at offset 36 of the actor record and the cel array's link at 40. The
  // element designates the actor record itself, and cels is null when the count is 0.
  uint32_t at = 0, first = 0;
  if (!offsetOf(root, scenedset::kActorSize, at) || !mFile->reader.U32(at + 36, count) ||
      !mFile->reader.Array(at + 40, count, kSpriteCelSize, first))
    return false;
  element = static_cast<const tDsetGraphicElement*>(place(at));
  cels = count ? static_cast<const tDsetSpriteCel*>(place(first)) : nullptr;
  return true;
}

bool CSceneLoaderDset::celLabel(const tDsetSpriteCel* record, Glib::ustring& label) {
  uint32_t at = 0;
  // The label is the string field at the cel's start. The result is false when the cel lies
  // outside the dataset or the string cannot be read.
  return offsetOf(record, kSpriteCelSize, at) && mFile->reader.String(at, label);
}

// Every record an actor's load reads, checked before anything is built. Arrays may share
// records; the budget keeps repeated links from costing more than the blob's size.
bool CSceneLoaderDset::checkActor(uint32_t root) const {
  const CDsetReader& r = mFile->reader;
  int64_t budget = r.size();
  uint32_t cels = 0, first = 0;
  if (!r.Fits(root, scenedset::kActorSize) || !r.U32(root + 36, cels) ||
      !r.Array(root + 40, cels, kSpriteCelSize, first))
    return false;
  Glib::ustring text;
  for (uint32_t i = 0; i < cels; ++i) {
    // Cel layout: the label at 0, then count and link pairs for operations at 8 and 12, billboards
    // at 16 and 20, and avatar pieces at 24 and 28.
    const uint32_t cel = first + i * kSpriteCelSize;
    uint32_t ops = 0, opsAt = 0, boards = 0, boardsAt = 0, pieces = 0, piecesAt = 0;
    if (--budget < 0 || !r.String(cel, text) || !r.U32(cel + 8, ops) ||
        !r.Array(cel + 12, ops, scenedset::kOperationSize, opsAt) || !r.U32(cel + 16, boards) ||
        !r.Array(cel + 20, boards, scenedset::kBillboardSize, boardsAt) || !r.U32(cel + 24, pieces) ||
        !r.Array(cel + 28, pieces, scenedset::kAvatarPieceSize, piecesAt))
      return false;
    // Operations hold no links and were checked as one array, so they only cost budget. The check
    // at the end of the loop catches a cel whose operations alone overspend. Example: a 1000-byte
    // blob allows 1000 visited records in all.
    budget -= ops;
    for (uint32_t b = 0; b < boards; ++b)
      if (--budget < 0 || !r.String(boardsAt + b * scenedset::kBillboardSize + 4, text)) return false;
    for (uint32_t p = 0; p < pieces; ++p) {
      const uint32_t piece = piecesAt + p * scenedset::kAvatarPieceSize;
      if (--budget < 0 || !r.String(piece + 4, text) || !r.String(piece + 8, text)) return false;
    }
    if (budget < 0) return false;
  }
  return true;
}
