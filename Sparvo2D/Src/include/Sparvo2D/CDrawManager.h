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
  static CDrawManager* Instance();
  // Deletes the manager with its lists; elements keep their flags unless deleteAll ran first.
  static void Destroy();

  void add(boost::shared_ptr<CGraphicElement> element);
  bool remove(boost::shared_ptr<CGraphicElement> element);
  void add(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  bool remove(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  bool show(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  bool hide(boost::shared_ptr<CGraphicElement> element, boost::shared_ptr<CDrawChunk> chunk);
  void addList(boost::shared_ptr<CDrawList> list);
  bool removeList(boost::shared_ptr<CDrawList> list);
  void drawAll();
  void shrinkAll();
  void deleteAll();

  std::deque<boost::shared_ptr<CDrawList>> mOpaqueLists;
  std::deque<boost::shared_ptr<CDrawList>> mAlphaLists;

 private:
  friend class CGraphicElement;
  CDrawManager() = default;
  typedef bool (CDrawList::*PairOperation)(boost::shared_ptr<CGraphicElement>, boost::shared_ptr<CDrawChunk>);
  // The chunk's owner list first, then every list: a pair may lie away from its chunk's
  // owner when that list refused it.
  bool forward(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk,
               PairOperation operation);
  bool markDirtyVertices(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk);
  static CDrawManager* mInstance;
  std::vector<tAlphaDrawList> mAlphaHeap;  // drawAll's merge heap
};
