// Uses the installed 2D library: the fixed-point trigonometry and an element's transform.
#include <cstdio>

#include <Sparvo2D/Matrix23.h>

int main() {
  // Twice the size about the origin, placed at (10, 20): (1, 3) lands on (12, 26).
  const tVect2 reg = {ZERO_X, ZERO_X};
  const tVect2 scale = {tFixed::FromInt(2), tFixed::FromInt(2)};
  const tVect3 pos = {tFixed::FromInt(10), tFixed::FromInt(20), ZERO_X};
  const tMatrix23 m(reg, scale, ZERO_X, pos);
  const tVect3 p = m * tVect3{ONE_X, tFixed::FromInt(3), ZERO_X};
  if (sqrt(tFixed::FromInt(4)).raw() != tFixed::FromInt(2).raw() || p.x.toInt() != 12 || p.y.toInt() != 26) return 1;
  printf("consumer: Sparvo2D\n");
  return 0;
}
