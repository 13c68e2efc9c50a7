// Immediate-mode shapes: untextured polygons, lines and points that a title draws itself,
// flat-coloured or with one colour per vertex. Never added to the draw manager.
#pragma once
#include <boost/shared_array.hpp>

#include <Sparvo2D/CGraphicElement.h>

class SPARVO2D_API CGraphicShape : public CGraphicElement {
 public:
  CGraphicShape();

  // count vertices (0, 0), then copied from `vertices` when given.
  void setVertexArray(int count, tVect2* vertices);
  // mNumVertices colours, copied from `colors` when given, else opaque white.
  void setColorArray(tColor* colors);
  void setVertexN(unsigned int index, tVect2 vertex);
  tVect2 getVertexN(unsigned int index);
  void moveVertexNBy(unsigned int index, tVect2 offset);
  void setColorN(unsigned int index, tColor color);
  tColor getColorN(unsigned int index);

  void pushTransform() override;
  void popTransform() override;

 protected:
  // Whether the vertex array holds at least `count` vertices to draw.
  bool canDraw(int count) const;
  template <typename Draw>
  void drawWith(tColor* tint, int count, Draw glDraw);

  int mNumVertices;
  boost::shared_array<tVect2> mVertices;
  boost::shared_array<tColor> mColors;

 private:
  int mColorCount;  // entries of mColors
};

class SPARVO2D_API CGraphicCircle : public CGraphicShape {
 public:
  virtual void draw(tColor* tint);
  void setSides(unsigned int sides);
  void setRadius(tFixed radius);
  void setOuterColor(tColor color);
  tFixed mRadius = ONE_X;
};

class SPARVO2D_API CGraphicTriangle : public CGraphicShape {
 public:
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
};

class SPARVO2D_API CGraphicPoint : public CGraphicShape {
 public:
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
  void setPointSize(tFixed size);
  tFixed getPointSize();
  tFixed mPointSize = ONE_X;
};

class SPARVO2D_API CGraphicRectangle : public CGraphicShape {
 public:
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
  // A rectangle of that size centred on the element's origin.
  void setWidthHeight(tVect2 size);
};

class SPARVO2D_API CGraphicLine : public CGraphicShape {
 public:
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
  void setLineWidth(tFixed width);
  tFixed getLineWidth();
  tFixed mLineWidth = ONE_X;
};
