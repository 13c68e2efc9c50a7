// Sprite-cel records of datasets: as sprite cels, or as the parts of an actor frame.
#include <Sparvo2D/CSceneLoaderDset.h>
#include "scene/DsetReader.h"
#include "scene/SceneDset.h"

using namespace scenedset;

namespace {
// The parts of a cel record that both forms read.
struct CelParts {
  // These fields stay zero wherever ReadCel stops early, but both callers drop the whole cel when
  // it fails.
  uint16_t duration = 0;
  uint32_t ops = 0, opsAt = 0, boards = 0, boardsAt = 0, pieces = 0, piecesAt = 0;
};

bool ReadCel(const CDsetReader& r, uint32_t at, CelParts& c) {
  // Duration sits at +6, then the operation, billboard and avatar-piece count/link pairs at
  // +8/+12, +16/+20 and +24/+28, each link resolved through Array to an offset; the chain stops at
  // the first failure.
  return r.U16(at + 6, c.duration) && r.U32(at + 8, c.ops) && r.Array(at + 12, c.ops, kOperationSize, c.opsAt) &&
         r.U32(at + 16, c.boards) && r.Array(at + 20, c.boards, kBillboardSize, c.boardsAt) &&
         r.U32(at + 24, c.pieces) && r.Array(at + 28, c.pieces, kAvatarPieceSize, c.piecesAt);
}

// Opcode and argument; the play-audio operation carries no argument.
operation ReadOperation(const CDsetReader& r, uint32_t at) {
  uint16_t opcode = 0, argument = 0;
  // Read failures are not checked here: a field that cannot be read keeps its zero, giving opcode
  // 0 with argument 0.
  r.U16(at, opcode);
  r.U16(at + 2, argument);
  return operation{opcode, static_cast<uint16_t>(opcode == 5 ? 0 : argument)};
}
}  // namespace

boost::shared_ptr<CSpriteCel> CSceneLoaderDset::parseSpriteCel(const tDsetSpriteCel* record) {
  uint32_t at = 0;
  CelParts c;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kSpriteCelSize, at, nullptr);
  const bool inside = file && ReadCel(file->reader, at, c);
  SCENE_DSET_ASSERT(inside, kOutside, "parseSpriteCel");
  // A record outside every dataset yields an empty pointer after the assertion, never a partial
  // cel.
  if (!inside) return boost::shared_ptr<CSpriteCel>();
  boost::shared_ptr<CSpriteCel> cel(new CSpriteCel);
  cel->getChunks().reserve(c.boards + c.pieces);
  const unsigned char* base = file->blob.get();
  // Billboards go in before avatar pieces, so the cel's chunk order follows the record.
  if (c.boards) parseBillboards(c.boards, reinterpret_cast<const tDsetBillboard*>(base + c.boardsAt), cel.get());
  if (c.pieces) parseAvatarPieces(c.pieces, reinterpret_cast<const tDsetAvatarPiece*>(base + c.piecesAt), cel.get());
  cel->duration = c.duration;
  for (uint32_t i = 0; i < c.ops; ++i)
    cel->pushBackOperation(ReadOperation(file->reader, c.opsAt + i * kOperationSize));
  return cel;
}

// Appends to the caller's chunks rather than replacing them, and leaves duration and every vector
// untouched when the record lies outside a dataset.
void CSceneLoaderDset::parseSpriteCel(const tDsetSpriteCel* record, unsigned short& duration,
                                      std::vector<operation>& enter, std::vector<operation>& exit,
                                      std::vector<boost::shared_ptr<CDrawChunk>>& chunks) {
  uint32_t at = 0;
  CelParts c;
  const std::shared_ptr<const tDsetFile> file = datasetOf(record, kSpriteCelSize, at, nullptr);
  const bool inside = file && ReadCel(file->reader, at, c);
  SCENE_DSET_ASSERT(inside, kOutside, "parseSpriteCel");
  if (!inside) return;
  chunks.reserve(chunks.size() + c.boards + c.pieces);
  const unsigned char* base = file->blob.get();
  if (c.boards) parseBillboards(c.boards, reinterpret_cast<const tDsetBillboard*>(base + c.boardsAt), chunks);
  if (c.pieces) parseAvatarPieces(c.pieces, reinterpret_cast<const tDsetAvatarPiece*>(base + c.piecesAt), chunks);
  duration = c.duration;
  for (uint32_t i = 0; i < c.ops; ++i)
    pushBackOperation(ReadOperation(file->reader, c.opsAt + i * kOperationSize), enter, exit);
}
