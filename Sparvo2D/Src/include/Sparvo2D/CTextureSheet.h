// CTextureSheet: pictures packed into sheet images, looked up by name, from atlas JSON.
#pragma once
#include <map>
#include <string>

#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/CTexture.h>

// Pixel coordinates in the sheet image, from its top-left corner, y downwards.
struct tTextureSheetElement {
  tVect2 p1;
  tVect2 p2;
  tVect2 regPoint;
  tRect2 cropRect;
  boost::shared_ptr<CTexture> texture;  // empty for a name the sheet lacks
};

class SPARVO2D_API CTextureSheet {
 public:
  // Empty, or the pictures of one sheet file.
  CTextureSheet();
  explicit CTextureSheet(const Glib::ustring& path);
  ~CTextureSheet();

  // Adds the pictures of one sheet file; a later picture of the same name replaces the earlier.
  void addFromJson(const Glib::ustring& path);
  // The picture, sharing its texture; an element with an empty texture for a name it lacks.
  tTextureSheetElement getElement(const Glib::ustring& name);
  void debugDump();

  std::map<std::string, tTextureSheetElement> textureMap;
};
