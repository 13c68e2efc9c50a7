// CSceneLoaderDset: loading of packed datasets (a ".dsetBin" blob with its ".relinkBin"
// relocation list) and the scene records in them: billboards and avatar pieces turned into
// elements or merged chunks, sprite cels into cels or actor frames. A record is accepted when
// it lies whole inside a live dataset: one that LoadDset handed out while its array lives, or
// the one this loader loaded itself. Each is read through bounds-checked reads; any other
// record is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glibmm/ustring.h>
#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/Avatar2DElement.h>
#include <Sparvo2D/CBillboard.h>
#include <Sparvo2D/CSprite.h>
#include <Sparvo2D/Fixed.h>

class CTextureSheet;
class CDsetReader;
struct tDsetFile;

// Dataset records, little-endian and 4-byte aligned, read in place. A link is a pointer
// field as the blob stores it: a 32-bit word relocated at load, followed with
// DatasetFollowLink (Dataset.h) on the blob LoadDset returned.
typedef uint32_t tDsetLink;

struct tDsetColor {
  uint8_t red, green, blue, alpha;
};

struct tDsetGraphicElement {
  tFixed x, y, z;
  tFixed rotation;  // degrees
  tFixed scaleX, scaleY;
  tFixed regX, regY;  // registration point
  tDsetColor color;
};

struct tDsetBillboard {
  uint16_t id;
  uint16_t unused;
  tDsetLink texture;  // string: the texture's name
  tDsetGraphicElement element;
};

struct tDsetAvatarPiece {
  uint16_t id;
  uint16_t unused;
  tDsetLink component;  // string
  tDsetLink variation;  // string
  tDsetGraphicElement element;
};

struct tDsetOperation {
  uint16_t opcode;
  uint16_t argument;  // taken as 0 for opcode 5
  uint8_t unused[8];
};

struct tDsetSpriteCel {
  tDsetLink label;  // string, "" for none
  uint16_t unused;
  uint16_t duration;  // milliseconds
  uint32_t operationCount;
  tDsetLink operations;  // tDsetOperation[operationCount]
  uint32_t billboardCount;
  tDsetLink billboards;  // tDsetBillboard[billboardCount]
  uint32_t pieceCount;
  tDsetLink pieces;  // tDsetAvatarPiece[pieceCount]
};

// The root of an actor dataset.
struct tDsetActor2D {
  tDsetGraphicElement element;
  uint32_t celCount;
  tDsetLink cels;  // tDsetSpriteCel[celCount], in playback order
};

static_assert(sizeof(tDsetGraphicElement) == 36 && offsetof(tDsetGraphicElement, color) == 32, "element layout");
static_assert(sizeof(tDsetBillboard) == 44 && offsetof(tDsetBillboard, element) == 8, "billboard layout");
static_assert(sizeof(tDsetAvatarPiece) == 48 && offsetof(tDsetAvatarPiece, element) == 12, "piece layout");
static_assert(sizeof(tDsetOperation) == 12, "operation layout");
static_assert(sizeof(tDsetSpriteCel) == 32 && offsetof(tDsetSpriteCel, pieces) == 28, "cel layout");
static_assert(sizeof(tDsetActor2D) == 44 && offsetof(tDsetActor2D, cels) == 40, "actor layout");

class SPARVO2D_API CSceneLoaderDset {
 public:
  static Glib::ustring dsetExtension;  // ".dsetBin"

  // The relocated blob and its root record (the record the link at offset 8 refers to); an
  // empty array and a null root when the pair cannot be loaded or its header is damaged.
  // The caller keeps the array alive while it reads records: every loader accepts records
  // of the blob as long as some copy of the array lives.
  static boost::shared_array<unsigned char> LoadDset(Glib::ustring path, void*& root);

  // Keeps the actor datasets it loaded, and the elements it made by ID, for its own lifetime.
  CSceneLoaderDset();
  virtual ~CSceneLoaderDset();

  // Used by the records parsed after; costume and sheet stay the caller's and must outlive the
  // loading. The path is the folder of the scene's files.
  void setCostume(AvatarCostume* costume);
  void setTextureSheet(CTextureSheet* sheet);
  void setDefaultPath(Glib::ustring path);

  // Loads an actor dataset that stays loaded with the loader. It is checked whole: a
  // damaged one fails (reported), with a null root.
  bool loadActorDataset(const Glib::ustring& path, const tDsetActor2D*& root);

  // The parts shared by every element record: colour, transform and operations.
  void parseColorPortion(const tDsetColor* record, tColor& color);
  void parseGraphicElementPortion(const tDsetGraphicElement* record, CGraphicElement* element);
  void pushBackOperation(operation op, std::vector<operation>& enter, std::vector<operation>& exit);

  // Element form.
  boost::shared_ptr<CBillboard> parseBillboard(const tDsetBillboard* record);
  boost::shared_ptr<Avatar2DPiece> parseAvatarPiece(const tDsetAvatarPiece* record);
  void parseBillboards(unsigned long count, const tDsetBillboard* records, CSprite* sprite);
  void parseAvatarPieces(unsigned long count, const tDsetAvatarPiece* records, CSprite* sprite);
  boost::shared_ptr<CSpriteCel> parseSpriteCel(const tDsetSpriteCel* record);

  // Chunk form. A billboard whose texture did not load has an empty entry and gives no chunk.
  boost::shared_ptr<CDrawChunk> parseBillboardChunk(const tDsetBillboard* record);
  void parseBillboards(unsigned long count, const tDsetBillboard* records,
                       std::vector<boost::shared_ptr<CDrawChunk>>& chunks);
  void parseAvatarPieces(unsigned long count, const tDsetAvatarPiece* records,
                         std::vector<boost::shared_ptr<CDrawChunk>>& chunks);
  void parseSpriteCel(const tDsetSpriteCel* record, unsigned short& duration, std::vector<operation>& enter,
                      std::vector<operation>& exit, std::vector<boost::shared_ptr<CDrawChunk>>& chunks);

  // Merge a copy of the chunk (or of the element's chunks, placed by its matrix) into the last
  // chunk it can join, else append it.
  void copyMergeChunk(boost::shared_ptr<CDrawChunk> chunk, std::vector<boost::shared_ptr<CDrawChunk>>& chunks);
  void copyMergeChunks(boost::shared_ptr<CGraphicElement> element, std::vector<boost::shared_ptr<CDrawChunk>>& chunks);

  // The records of an actor root, for the actor's loader.
  bool actorCels(const tDsetActor2D* root, const tDsetGraphicElement*& element, uint32_t& count,
                 const tDsetSpriteCel*& cels);
  // The cel's label ("" for none).
  bool celLabel(const tDsetSpriteCel* record, Glib::ustring& label);
  static const uint32_t kSpriteCelSize = 32;

 private:
  // The live dataset holding `bytes` bytes at `record`, and the record's offset in it; null
  // (reported with the caller's name, when one is given) when there is none.
  static std::shared_ptr<const tDsetFile> datasetOf(const void* record, uint32_t bytes, uint32_t& at,
                                                    const char* caller);
  // Whether `count` records of `size` bytes at `records` lie inside a live dataset (reported).
  static bool arrayInside(const void* records, unsigned long count, uint32_t size, const char* caller);
  void applyElement(const CDsetReader& r, uint32_t at, CGraphicElement* element);
  bool loadBillboardTexture(const CDsetReader& r, CBillboard& billboard, uint32_t nameField);

  AvatarCostume* mCostume;
  CTextureSheet* mTextureSheet;
  Glib::ustring mDefaultPath;
  std::vector<boost::shared_ptr<CBillboard>> mBillboards;
  std::vector<boost::shared_ptr<Avatar2DPiece>> mAvatarPieces;
  std::vector<boost::shared_ptr<CDrawChunk>> mBillboardChunks;
  boost::shared_array<unsigned char> mOwnDataset;  // from loadActorDataset
};
