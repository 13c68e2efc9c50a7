// CDrawManager: the process-wide owner of the draw lists; it files each chunk of a managed
// element into a list and draws a frame: opaque lists first, then the alpha lists merged
// from the farthest to the nearest.
#pragma once
#include <deque>

#include <boost/shared_ptr.hpp>

#include "CDrawChunk.h"
#include "CDrawList.h"
#include "CGraphicElement.h"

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
  // The search for a pair that is not in its chunk's owner list.
  bool markDirtyVertices(const boost::shared_ptr<CGraphicElement>& element, const boost::shared_ptr<CDrawChunk>& chunk);
  static CDrawManager* mInstance;
};
