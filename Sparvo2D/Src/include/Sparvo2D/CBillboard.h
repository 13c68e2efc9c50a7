// CBillboard: one texture, or one picture of a texture sheet, on a single textured quad.
// Copies share the quad; every change replaces the chunk by a changed copy of it.
#pragma once
#include <glibmm/ustring.h>

#include <Sparvo2D/CDrawChunk.h>
#include <Sparvo2D/CGraphicElement.h>

class CTextureSheet;

class SPARVO2D_API CBillboard : public CGraphicElement {
 public:
  // An untextured quad of size 0, or the named picture (see loadTexture) with that visibility.
  CBillboard();
  CBillboard(const Glib::ustring& name, bool visible);
  CBillboard(const Glib::ustring& name, CTextureSheet* sheet, bool visible);
  // Releases its quad; shared copies keep theirs.
  ~CBillboard() override;

  // A fresh untextured quad; neither the draw manager nor the size is touched.
  void init();
  // Takes the quad out of the draw manager and puts a fresh untextured one in its place, not added.
  void clearTexture();
  // True once set (alpha from the texture's format, or as given); false, unchanged, for an empty
  // texture.
  bool setTexture(boost::shared_ptr<CTexture> texture);
  bool setTexture(boost::shared_ptr<CTexture> texture, bool alpha);
  // The sheet's picture of that name, else (without a sheet) the PNG file of that name.
  // True when a texture was set; false, unchanged, for a name the sheet lacks. A file that can't
  // be read gives the missing-asset picture.
  bool loadTexture(const Glib::ustring& name, CTextureSheet* sheet);
  // (x1, y1) is the corner that shows texture coordinate 0 (the image's top-left).
  void setVertices(tFixed x1, tFixed y1, tFixed x2, tFixed y2);
  // Texture coordinates of the corners in the order of setVertices; 1.0 is the full texture.
  void setTexCoords(tFixed s1, tFixed t1, tFixed s2, tFixed t2);
  // Shows the pixel rectangle (from the image's top-left, y down) at its place in the image.
  void setTextureCoords(tFixed x1, tFixed y1, tFixed x2, tFixed y2);
  void setTextureCoords(tVect2 p1, tVect2 p2);
  // Immediate draw with the tint (or the element's colour).
  void draw(tColor* tint);
  // The texture's GL name (0 without one), and the texture, shared (empty without one).
  uint32_t getTextureId() const;
  boost::shared_ptr<CTexture> getTexture() const;

  tFixed mWidth;  // of the texture last set, in pixels
  tFixed mHeight;

 private:
  // Copy on write under the draw manager protocol: the current chunk leaves the lists, a
  // copy of it takes its place, `change` edits the copy, and the copy enters the lists.
  template <typename Change>
  void changeQuad(Change change);
  CTexturedChunk* quad() const;
  bool applyTexture(boost::shared_ptr<CTexture> texture, const bool* alpha);
};
