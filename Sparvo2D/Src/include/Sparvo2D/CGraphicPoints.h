// CGraphicPoints: a cloud of points in the element's own coordinates, each drawn as a copy of
// one texture centred on it.
#pragma once
#include <glibmm/ustring.h>

#include <Sparvo2D/CGraphicElement.h>
#include <Sparvo2D/CPointSpriteChunk.h>

class SPARVO2D_API CGraphicPoints : public CGraphicElement {
 public:
  // No points and no texture, or count points at the origin drawn with the image.
  CGraphicPoints();
  CGraphicPoints(unsigned short count, const Glib::ustring& imagePath);
  // Releases its chunk; the texture lives on with its other holders.
  ~CGraphicPoints() override;

  // New points sit at the origin; points past count are dropped.
  void setNumberVertices(unsigned short count);
  // Always true; a file that can't be found is reported and the points are drawn untextured.
  bool loadTexture(const Glib::ustring& imagePath);
  // An index at or past the number of points is refused (nothing written, (0, 0, 0) read).
  void setVertexN(unsigned short index, tVect3 point);
  tVect3 getVertexN(unsigned short index);
  void moveVertexNBy(unsigned long index, tVect3 offset);

 private:
  CPointSpriteChunk* points();
  // Replaces the chunk by a changed copy, leaving and re-entering the draw lists.
  template <typename Change>
  void replaceChunk(Change change);
};
