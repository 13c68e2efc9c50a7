// CSceneLoaderDset: loading of packed datasets (a ".dsetBin" blob with its ".relinkBin"
// relocation list) and the scene records in them: billboards and avatar pieces turned into
// elements or merged chunks, sprite cels into cels or actor frames. Records are given as
// places in the dataset this loader loaded; each is read through bounds-checked reads, and a
// record that does not lie whole inside that dataset is refused.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glibmm/ustring.h>
#include <boost/shared_array.hpp>
#include <boost/shared_ptr.hpp>

#include "Avatar2DElement.h"
#include "CBillboard.h"
#include "CSprite.h"

class CTextureSheet;
struct tDsetFile;

// Dataset records (little-endian, links relocated by the loader): opaque here, read only
// through the loader.
struct tDsetColor {
  uint8_t red, green, blue, alpha;
};
struct tDsetGraphicElement;  // 36 bytes
struct tDsetBillboard;       // 44 bytes
struct tDsetAvatarPiece;     // 48 bytes
struct tDsetOperation;       // 12 bytes
struct tDsetSpriteCel;       // 32 bytes
struct tDsetActor2D;         // 44 bytes

class SPARVO2D_API CSceneLoaderDset {
 public:
  static Glib::ustring dsetExtension;  // ".dsetBin"

  // The relocated blob and its root record (the record the link at offset 8 refers to); an
  // empty array and a null root when the pair cannot be loaded or its header is damaged.
  // The caller keeps the array alive while it reads records.
  static boost::shared_array<unsigned char> LoadDset(Glib::ustring path, void*& root);

  CSceneLoaderDset();
  virtual ~CSceneLoaderDset();

  void setCostume(AvatarCostume* costume);
  void setTextureSheet(CTextureSheet* sheet);
  void setDefaultPath(Glib::ustring path);

  // Loads the dataset whose records this loader parses; it stays loaded with the loader.
  // An actor dataset is checked whole: a damaged one fails (reported), with a null root.
  bool loadActorDataset(const Glib::ustring& path, const tDsetActor2D*& root);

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

  void copyMergeChunk(boost::shared_ptr<CDrawChunk> chunk, std::vector<boost::shared_ptr<CDrawChunk>>& chunks);
  void copyMergeChunks(boost::shared_ptr<CGraphicElement> element, std::vector<boost::shared_ptr<CDrawChunk>>& chunks);

  // The records of an actor root, for the actor's loader.
  bool actorCels(const tDsetActor2D* root, const tDsetGraphicElement*& element, uint32_t& count,
                 const tDsetSpriteCel*& cels);
  // The cel's label ("" for none).
  bool celLabel(const tDsetSpriteCel* record, Glib::ustring& label);
  static const uint32_t kSpriteCelSize = 32;

 private:
  // The blob offset of a record pointer, when `bytes` bytes there lie inside the dataset.
  bool offsetOf(const void* record, uint32_t bytes, uint32_t& at) const;
  const void* place(uint32_t at) const;
  // The offset and ID of a billboard or avatar-piece record inside the dataset (reported).
  bool recordId(const void* record, uint32_t size, const char* caller, uint32_t& at, uint16_t& id) const;
  // Whether `count` records of `size` bytes at `records` lie inside the dataset (reported).
  bool arrayInside(const void* records, unsigned long count, uint32_t size, const char* caller) const;
  bool readElement(uint32_t at, tVect3& pos, tFixed& rotation, tVect2& scale, tVect2& reg, tColor& color) const;
  void applyElement(uint32_t at, CGraphicElement* element);
  bool loadBillboardTexture(CBillboard& billboard, uint32_t nameField);
  bool checkActor(uint32_t root) const;

  AvatarCostume* mCostume;
  CTextureSheet* mTextureSheet;
  Glib::ustring mDefaultPath;
  std::vector<boost::shared_ptr<CBillboard>> mBillboards;
  std::vector<boost::shared_ptr<Avatar2DPiece>> mAvatarPieces;
  std::vector<boost::shared_ptr<CDrawChunk>> mBillboardChunks;
  std::unique_ptr<tDsetFile> mFile;
};
