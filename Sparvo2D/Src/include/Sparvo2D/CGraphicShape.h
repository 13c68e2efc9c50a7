// Immediate-mode shapes: untextured polygons, lines and points that a title draws itself,
// flat-coloured or with one colour per vertex. Never added to the draw manager.
#pragma once
#include <boost/shared_array.hpp>

#include <Sparvo2D/CGraphicElement.h>

class SPARVO2D_API CGraphicShape : public CGraphicElement {
 public:
  // No vertices and no colours. Shapes are read at every draw, so changes need no marking; an index
  // out of range or a missing array is reported through BaseUtils::Assert.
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

  // As the element's, for the shape's own GL drawing.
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
  // Draws at once when visible, in the tint, else the element's colour, or the per-vertex colours.
  virtual void draw(tColor* tint);
  // sides + 2 vertices: the centre, then the rim closed on itself. Set sides before the radius.
  void setSides(unsigned int sides);
  // Lays the rim out at that radius.
  void setRadius(tFixed radius);
  // Every vertex but the centre.
  void setOuterColor(tColor color);
  tFixed mRadius = ONE_X;
};

class SPARVO2D_API CGraphicTriangle : public CGraphicShape {
 public:
  // As the circle's.
  virtual void draw(tColor* tint);
  // The shape's 3 (triangle), 1 (point), 4 (rectangle) or 2 (line) vertices, copied.
  void setVertexArray(tVect2* vertices);
};

class SPARVO2D_API CGraphicPoint : public CGraphicShape {
 public:
  // As the circle's.
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
  // Stored and read as given.
  void setPointSize(tFixed size);
  tFixed getPointSize();
  tFixed mPointSize = ONE_X;
};

class SPARVO2D_API CGraphicRectangle : public CGraphicShape {
 public:
  // As the circle's.
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
  // A rectangle of that size centred on the element's origin.
  void setWidthHeight(tVect2 size);
};

class SPARVO2D_API CGraphicLine : public CGraphicShape {
 public:
  // As the circle's.
  virtual void draw(tColor* tint);
  void setVertexArray(tVect2* vertices);
  // Stored and read as given.
  void setLineWidth(tFixed width);
  tFixed getLineWidth();
  tFixed mLineWidth = ONE_X;
};
