// The element transform: scale and rotation about the registration point, then placement.
#include <Sparvo2D/Matrix23.h>

tMatrix23::tMatrix23() : a(ONE_X), b(), tx(), c(), d(ONE_X), ty(), tz() {}

// The fields start at zero only to be overwritten at once by setTransform.
tMatrix23::tMatrix23(tVect2 reg, tVect2 scale, tFixed rotation, tVect3 pos) : a(), b(), tx(), c(), d(), ty(), tz() {
  setTransform(reg, scale, rotation, pos);
}

void tMatrix23::setTransform(tVect2 reg, tVect2 scale, tFixed rotation, tVect3 pos) {
  const tFixed s = sin(rotation);
  const tFixed co = cos(rotation);
  a = scale.x * co;
  const tFixed e = scale.y * s;
  b = -e;
  c = scale.x * s;
  d = scale.y * co;
  // These translations send reg onto pos: a·reg.x + b·reg.y + tx = pos.x because b = -e cancels
  // e·reg.y. At 90 degrees and unit scale, reg + (1, 0) lands on pos + (0, 1).
  tx = pos.x + e * reg.y - a * reg.x;
  ty = pos.y - d * reg.y - c * reg.x;
  tz = pos.z;
}

tVect3 tMatrix23::operator*(tVect3 v) const { return tVect3{v.x * a + v.y * b + tx, v.x * c + v.y * d + ty, v.z + tz}; }
