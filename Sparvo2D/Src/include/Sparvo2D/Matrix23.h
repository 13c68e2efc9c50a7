// tMatrix23: the 2D affine transform of an element plus a depth offset.
#pragma once
#include <Sparvo2D/Vectors.h>

class SPARVO2D_API tMatrix23 {
 public:
  tMatrix23();  // identity
  // As setTransform.
  tMatrix23(tVect2 reg, tVect2 scale, tFixed rotation, tVect3 pos);

  // Scales and rotates (degrees, counter-clockwise) about `reg`, which lands on `pos`.
  void setTransform(tVect2 reg, tVect2 scale, tFixed rotation, tVect3 pos);
  tVect3 operator*(tVect3 v) const;

  tFixed a, b, tx;
  tFixed c, d, ty;
  tFixed tz;
};
