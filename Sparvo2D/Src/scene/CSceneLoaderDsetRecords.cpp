// The scene records of datasets: graphic elements, operations, billboards, avatar pieces and
// sprite cels, in element form and in chunk form. A record outside every live dataset is
// reported and yields nothing.
#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CSceneLoaderDset.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "scene/DsetReader.h"
#include "scene/SceneDset.h"

using Plovix::Tessel::CDebugMPI;
using Plovix::Tessel::kDbgLvlNoteable;
using namespace scenedset;

namespace {
// The ID rule: true with the object already made for that ID; an ID beyond the next one is
// logged, and the caller makes the next object all the same.
template <typename T>
bool Known(uint16_t id, const std::vector<boost::shared_ptr<T>>& list, const char* caller,
           boost::shared_ptr<T>& found) {
  // Returns true only for an ID below the list's size, handing back the object made for it. An ID
  // equal to the size is the expected next one and returns false without a report. With three
  // objects made, ID 1 yields list[1], ID 3 returns false silently, and ID 5 reports "got 5,
  // expected 3" and also returns false.
  const size_t n = list.size();
  if (id < n) {
    found = list[id];
    return true;
  }
  if (id > n)
    CDebugMPI(0).DebugOut(kDbgLvlNoteable, "CSceneLoaderDset::%s ID number is wrong, got %d, expected %d\n", caller, id,
                          static_cast<int>(n));
  return false;
}

// The lowest byte of the little-endian word goes to the first channel: 0x11223344 gives 0x44,
// 0x33, 0x22, 0x11 in tColor's order.
tColor ColorOf(uint32_t rgba) {
  return tColor{static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba >> 16),
                static_cast<uint8_t>(rgba >> 24)};
}

// An element record is nine 32-bit little-endian words, 36 bytes from at: position x, y and z,
// rotation, scale x and y, and registration x and y as raw fixed-point values, then the packed
// color. Reads stop at the first one that fails, so the outputs may be partly written when false
// comes back.
bool ReadElement(const CDsetReader& r, uint32_t at, tVect3& pos, tFixed& rotation, tVect2& scale, tVect2& reg,
                 tColor& color) {
  uint32_t rgba = 0;
  if (!r.Fixed(at, pos.x) || !r.Fixed(at + 4, pos.y) || !r.Fixed(at + 8, pos.z) || !r.Fixed(at + 12, rotation) ||
      !r.Fixed(at + 16, scale.x) || !r.Fixed(at + 20, scale.y) || !r.Fixed(at + 24, reg.x) ||
      !r.Fixed(at + 28, reg.y) || !r.U32(at + 32, rgba))
    return false;
  color = ColorOf(rgba);
  return true;
}
}  // namespace

void CSceneLoaderDset::applyElement(const CDsetReader& r, uint32_t at, CGraphicElement* element) {
  tVect3 pos;
  tFixed rotation;
  tVect2 scale, reg;
  tColor color;
  // Nothing is applied unless all nine fields read, so a record cut short by the blob's end leaves
  // the element untouched.
  if (!element || !ReadElement(r, at, pos, rotation, scale, reg, color)) return;
  element->moveTo(pos);
  element->rotateTo(rotation);
  element->scaleTo(scale);
  element->moveRegTo(reg);
  element->setColor(color);
}

void CSceneLoaderDset::parseColorPortion(const tDsetColor* record, tColor& color) {
  uint32_t at = 0, rgba = 0;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, sizeof(tDsetColor), at, "parseColorPortion");
  // color keeps its old value when the record lies in no live dataset or its word cannot be read.
  if (file && file->reader.U32(at, rgba)) color = ColorOf(rgba);
}

void CSceneLoaderDset::parseGraphicElementPortion(const tDsetGraphicElement* record, CGraphicElement* element) {
  uint32_t at = 0;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kElementSize, at, "parseGraphicElementPortion");
  if (file) applyElement(file->reader, at, element);
}

void CSceneLoaderDset::pushBackOperation(operation op, std::vector<operation>& enter, std::vector<operation>& exit) {
  // Opcodes 1 and 2 go to the exit list and 3 to 5 go to the enter list; any other opcode, 0
  // included, is dropped.
  if (op.opcode == 1 || op.opcode == 2)
    exit.push_back(op);
  else if (op.opcode >= 3 && op.opcode <= 5)
    enter.push_back(op);
}

// Reads the name through the link at nameField and returns false, trying no texture, if that
// fails. The texture sheet is tried first with the bare name; failing that, mDefaultPath is
// prepended and the file is loaded without a sheet, and only that last result is returned.
bool CSceneLoaderDset::loadBillboardTexture(const CDsetReader& r, CBillboard& billboard, uint32_t nameField) {
  Glib::ustring name;
  if (!r.String(nameField, name)) return false;
  if (mTextureSheet && billboard.loadTexture(name, mTextureSheet)) return true;
  const Glib::ustring path = mDefaultPath + name;
  const bool loaded = billboard.loadTexture(path, nullptr);
  SCENE_DSET_ASSERT(loaded, "CSceneLoaderDset::parseBillboard texture %s did not load", path.c_str());
  return loaded;
}

boost::shared_ptr<CBillboard> CSceneLoaderDset::parseBillboard(const tDsetBillboard* record) {
  uint32_t at = 0;
  boost::shared_ptr<CBillboard> billboard;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kBillboardSize, at, "parseBillboard");
  uint16_t id = 0;
  // A billboard record holds its 16-bit ID at offset 0, the name link at 4 and the element fields
  // from 8. An empty pointer comes back when the record is outside every dataset or its ID cannot
  // be read.
  if (!file || !file->reader.U16(at, id) || Known(id, mBillboards, "parseBillboard", billboard)) return billboard;
  billboard.reset(new CBillboard);
  // Stored before its fields are read so that its index matches its ID; it keeps that slot even
  // when the element or the texture fails to load.
  mBillboards.push_back(billboard);
  applyElement(file->reader, at + 8, billboard.get());
  loadBillboardTexture(file->reader, *billboard, at + 4);
  billboard->setVisibility(true);
  return billboard;
}

boost::shared_ptr<CDrawChunk> CSceneLoaderDset::parseBillboardChunk(const tDsetBillboard* record) {
  uint32_t at = 0;
  boost::shared_ptr<CDrawChunk> chunk;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kBillboardSize, at, "parseBillboardChunk");
  uint16_t id = 0;
  if (!file || !file->reader.U16(at, id) || Known(id, mBillboardChunks, "parseBillboardChunk", chunk)) return chunk;
  // This billboard serves only to produce the chunk: it is not stored, and only its first chunk is
  // kept.
  boost::shared_ptr<CBillboard> billboard(new CBillboard);
  applyElement(file->reader, at + 8, billboard.get());
  if (loadBillboardTexture(file->reader, *billboard, at + 4) && !billboard->getChunks().empty()) {
    // The chunk takes the billboard's transform: it is expressed in the parent's coordinates.
    chunk = billboard->getChunks()[0];
    chunk->transformVertices(billboard->getMatrix());
  }
  // The chunk is cached even when it is empty, so later IDs keep matching their index; a repeated
  // ID of a billboard whose texture failed returns that empty chunk.
  mBillboardChunks.push_back(chunk);
  return chunk;
}

boost::shared_ptr<Avatar2DPiece> CSceneLoaderDset::parseAvatarPiece(const tDsetAvatarPiece* record) {
  SCENE_DSET_ASSERT(mCostume != nullptr,
                    "CSceneLoaderDset::parseAvatarPiece - no costume defined, probably tried to load with "
                    "parseSpritePortion");
  uint32_t at = 0;
  boost::shared_ptr<Avatar2DPiece> piece;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kAvatarPieceSize, at, "parseAvatarPiece");
  uint16_t id = 0;
  // Layout: ID at offset 0, the component and variation name links at 4 and 8, and the element
  // fields from 12.
  if (!file || !file->reader.U16(at, id) || Known(id, mAvatarPieces, "parseAvatarPiece", piece)) return piece;
  piece.reset(new Avatar2DPiece);
  mAvatarPieces.push_back(piece);
  applyElement(file->reader, at + 12, piece.get());
  Glib::ustring component, variation;
  file->reader.String(at + 4, component);
  file->reader.String(at + 8, variation);
  piece->setPiece(component, variation);
  // setCostume is guarded apart from the assert above, so with no costume the piece is still made,
  // only without one.
  if (mCostume) piece->setCostume(mCostume);
  return piece;
}

void CSceneLoaderDset::parseBillboards(unsigned long count, const tDsetBillboard* records, CSprite* sprite) {
  // No record is read when arrayInside rejects the array. A repeated ID attaches the same shared
  // billboard again.
  if (count == 0 || !sprite || !arrayInside(records, count, kBillboardSize, "parseBillboards")) return;
  for (unsigned long i = 0; i < count; ++i) sprite->attach(parseBillboard(records + i));
}

void CSceneLoaderDset::parseAvatarPieces(unsigned long count, const tDsetAvatarPiece* records, CSprite* sprite) {
  if (count == 0 || !sprite || !arrayInside(records, count, kAvatarPieceSize, "parseAvatarPieces")) return;
  for (unsigned long i = 0; i < count; ++i) sprite->attach(parseAvatarPiece(records + i));
}

void CSceneLoaderDset::parseBillboards(unsigned long count, const tDsetBillboard* records,
                                       std::vector<boost::shared_ptr<CDrawChunk>>& chunks) {
  // Unlike the sprite form, each record yields a chunk that is merged into chunks rather than
  // attached.
  if (count == 0 || !arrayInside(records, count, kBillboardSize, "parseBillboards")) return;
  for (unsigned long i = 0; i < count; ++i) {
    // A billboard whose texture did not load has no chunk to merge.
    const boost::shared_ptr<CDrawChunk> chunk = parseBillboardChunk(records + i);
    if (chunk) copyMergeChunk(chunk, chunks);
  }
}

void CSceneLoaderDset::parseAvatarPieces(unsigned long count, const tDsetAvatarPiece* records,
                                         std::vector<boost::shared_ptr<CDrawChunk>>& chunks) {
  if (count == 0 || !arrayInside(records, count, kAvatarPieceSize, "parseAvatarPieces")) return;
  for (unsigned long i = 0; i < count; ++i) {
    // The piece's own transform goes with its chunks into the merge.
    const boost::shared_ptr<Avatar2DPiece> piece = parseAvatarPiece(records + i);
    if (piece) copyMergeChunks(piece, chunks);
  }
}

void CSceneLoaderDset::copyMergeChunk(boost::shared_ptr<CDrawChunk> chunk,
                                      std::vector<boost::shared_ptr<CDrawChunk>>& chunks) {
  // The chunk already carries its billboard's transform from parseBillboardChunk, so an empty
  // element is passed to canMerge and createMergedChunk.
  if (!chunk) return;
  const boost::shared_ptr<CGraphicElement> none;
  // First fit: the first entry that can take the chunk is replaced by the merged result and the
  // search stops. With [A, B] where only B can merge, B is replaced and A is left as it was.
  for (auto& e : chunks) {
    if (e && e->canMerge(none, chunk)) {
      e = e->createMergedChunk(none, chunk);
      return;
    }
  }
  // When nothing merges, the pointer itself is appended, so the list shares the object cached in
  // mBillboardChunks.
  chunks.push_back(chunk);
}

void CSceneLoaderDset::copyMergeChunks(boost::shared_ptr<CGraphicElement> element,
                                       std::vector<boost::shared_ptr<CDrawChunk>>& chunks) {
  if (!element) return;
  // The element's chunk list is copied first, then each chunk is merged into the first entry that
  // accepts it, using the element's transform.
  const std::vector<boost::shared_ptr<CDrawChunk>> own = element->getChunks();
  for (const auto& c : own) {
    if (!c) continue;
    bool merged = false;
    for (auto& e : chunks) {
      if (e && e->canMerge(element, c)) {
        e = e->createMergedChunk(element, c);
        merged = true;
        break;
      }
    }
    // An unmerged chunk is added as a copy transformed by the element, unlike copyMergeChunk,
    // which appends its chunk as it is.
    if (!merged) chunks.push_back(c->createTransformedChunk(element));
  }
}
