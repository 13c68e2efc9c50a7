// CDrawManager: the process-wide owner of the draw lists; it files each chunk of a managed
// element into a list and draws a frame: opaque lists first, then the alpha lists merged
// from the farthest to the nearest.
#pragma once
#include <deque>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CDrawList.h>
#include <Sparvo2D/CGraphicElement.h>

struct tAlphaDrawList {
  int depth;  // depth of the list's next entry, or MAX_X
  boost::shared_ptr<CDrawList> list;
};

class SPARVO2D_API CDrawManager {
 public:
  // The one manager, made on first use (no lock); it owns the lists.
  static CDrawManager* Instance();
  // Deletes the manager with its lists; elements keep their flags unless deleteAll ran first.
  static void Destroy();

  // Files every chunk of the element and makes it draw-managed (once); remove takes it out of
  // batched drawing: true when every pair was removed, and for an element not managed.
  void add(boost::shared_ptr<CGraphicElement> element);
  bool remove(boost::shared_ptr<CGraphicElement> element);
  // One pair into its chunk's list, a list that takes it, or a new list; a live list of another
  // texture refuses it and the pair stays unplaced.
  void add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  // False, changing nothing, for a pair no list holds; an alpha list left empty is dropped.
  bool remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  bool show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  bool hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  // Holds the list among the alpha or the opaque lists by its mHasAlpha.
  void addList(boost::shared_ptr<CDrawList> list);
  // False for a list the manager doesn't hold; the list's entries keep their flags.
  bool removeList(boost::shared_ptr<CDrawList> list);
  // Draws one frame: the opaque lists, then the alpha lists merged from the farthest to the nearest.
  void drawAll();
  // Drops empty lists and shrinks the others.
  void shrinkAll();
  // Clears every list, freeing their elements to be added anew, and drops them all.
  void deleteAll();

  std::deque<boost::shared_ptr<CDrawList>> mOpaqueLists;
  std::deque<boost::shared_ptr<CDrawList>> mAlphaLists;

 private:
  friend class CGraphicElement;
  friend class CTexture;
  friend class CText;
  CDrawManager() = default;
  // A texture's GL name was deleted in the current context: the empty lists of that name
  // can never draw again and go; lists that living elements emptied keep their place.
  static void TextureDeleted(uint32_t textureId);
  void dropIfTextureless(CDrawList* list);
  typedef bool (CDrawList::*PairOperation)(boost::shared_ptr<CGraphicElement>, boost::shared_ptr<CDrawChunk>);
  // The chunk's owner list first, then every list: a pair may lie away from its chunk's
  // owner when that list refused it.
  bool forward(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk,
               PairOperation operation);
  bool markDirtyVertices(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk);
  static CDrawManager* mInstance;
  std::vector<tAlphaDrawList> mAlphaHeap;  // drawAll's merge heap
};
