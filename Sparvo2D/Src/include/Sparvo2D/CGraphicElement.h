// CGraphicElement: the base of everything placed and drawn in the 2D scene: a transform, a
// colour, a visibility flag and the draw chunks that hold its geometry.
#pragma once
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <Sparvo2D/Matrix23.h>

class CDrawChunk;

class SPARVO2D_API CGraphicElement : public boost::enable_shared_from_this<CGraphicElement> {
 public:
  CGraphicElement();
  // Shares the chunks; the copy is free (not draw-managed) and recomputes its matrix.
  CGraphicElement(const CGraphicElement& other);
  // While draw-managed, the pairs of the old chunks leave the draw lists and those of the
  // new chunks enter them.
  CGraphicElement& operator=(const CGraphicElement& other);
  void setDrawManaged(bool managed);

  virtual void draw();
  virtual void drawRegPoint(tFixed size, tColor* color);
  virtual ~CGraphicElement();
  virtual void rotateTo(tFixed angle);
  virtual void rotateBy(tFixed angle);
  virtual void moveTo(tVect2 v);
  virtual void moveTo(tVect3 v);
  virtual void moveBy(tVect2 v);
  virtual void moveBy(tVect3 v);
  virtual void scaleXTo(tFixed s);
  virtual void scaleXBy(tFixed s);
  virtual void scaleYTo(tFixed s);
  virtual void scaleYBy(tFixed s);
  virtual void scaleTo(tVect2 s);
  virtual void scaleBy(tVect2 s);
  virtual void alphaTo(unsigned char value);
  virtual void alphaBy(tFixed factor);
  virtual void moveRegTo(tVect2 v);
  virtual void moveRegBy(tVect2 v);
  virtual void setColor(tColor c);
  virtual tVect3 getPos() const;
  virtual tFixed getX() const;
  virtual tFixed getY() const;
  virtual tFixed getZ() const;
  virtual tVect2 getScale() const;
  virtual tFixed getXscale() const;
  virtual tFixed getYscale() const;
  virtual tFixed getRotation() const;
  virtual tVect2 getReg() const;
  virtual tColor getColor() const;
  virtual unsigned char getAlpha() const;
  virtual tMatrix23 getMatrix();
  virtual void setVisibility(bool visible);
  virtual bool getVisibility() const;
  virtual std::vector<boost::shared_ptr<CDrawChunk>>& getChunks();
  virtual void pushTransform();
  virtual void popTransform();
  virtual void applyColor(tColor* color);
  virtual void markDirtyVertices();

 protected:
  bool mMatrixDirty;
  tMatrix23 mMatrix;
  tVect3 mPos;
  tVect2 mReg;
  tFixed mRotation;  // degrees, counter-clockwise, never normalised
  tVect2 mScale;
  tColor mColor;
  bool mVisible;
  std::vector<boost::shared_ptr<CDrawChunk>> mChunks;
  bool mDrawManaged;

 private:
  friend class CDrawManager;  // reads mDrawManaged
  void pushPlacement();  // translate, rotate and scale, without the registration point
};
