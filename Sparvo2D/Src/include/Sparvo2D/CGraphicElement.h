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
  // At the origin, unscaled, unrotated, opaque white, visible, without chunks, not draw-managed. Give
  // it to a boost::shared_ptr before the draw manager: the managed paths need shared_from_this.
  CGraphicElement();
  // Shares the chunks; the copy is free (not draw-managed) and recomputes its matrix.
  CGraphicElement(const CGraphicElement& other);
  // While draw-managed, the pairs of the old chunks leave the draw lists and those of the
  // new chunks enter them.
  CGraphicElement& operator=(const CGraphicElement& other);
  // Set by the draw manager and its lists only.
  void setDrawManaged(bool managed);

  // Immediate drawing, for subclasses that draw with GL themselves; the base does nothing.
  virtual void draw();
  // Marks the registration point on screen.
  virtual void drawRegPoint(tFixed size, tColor* color);
  // Releases the chunks; it does not take the element out of the draw manager.
  virtual ~CGraphicElement();
  // Transform changes (degrees, pixels and factors in 16.16); each marks the vertices dirty. Nothing
  // is range-checked.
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
  // Colour changes; the vertices are left alone.
  virtual void alphaTo(unsigned char value);
  virtual void alphaBy(tFixed factor);
  // The registration point, the origin of rotation and scale; marks the vertices dirty.
  virtual void moveRegTo(tVect2 v);
  virtual void moveRegBy(tVect2 v);
  // All four channels.
  virtual void setColor(tColor c);
  // The values as stored.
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
  // The element's transform, recomputed first when it changed.
  virtual tMatrix23 getMatrix();
  // While draw-managed, also shows or hides every chunk in its draw list.
  virtual void setVisibility(bool visible);
  virtual bool getVisibility() const;
  // The element's own chunk list, for the caller to change in place.
  virtual std::vector<boost::shared_ptr<CDrawChunk>>& getChunks();
  // Push the GL model-view matrix with the element's transform applied; pop restores it.
  virtual void pushTransform();
  virtual void popTransform();
  // Sets the GL current colour: the given one, or the element's own for null.
  virtual void applyColor(tColor* color);
  // Recompute the matrix before next use and, while draw-managed, re-transform the own chunks.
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
  void pushPlacement();       // translate, rotate and scale, without the registration point
};
