// Rectangles and the element transform.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <Sparvo2D/Matrix23.h>

namespace {
tFixed WholeFixed(int n) { return tFixed::FromInt(n); }
// Builds a rectangle from whole-number corners x1, y1, x2, y2.
tRect2 R(int x1, int y1, int x2, int y2) {
  return tRect2{WholeFixed(x1), WholeFixed(y1), WholeFixed(x2), WholeFixed(y2)};
}
}  // namespace

TEST(Rect2, IntersectionTable) {
  struct Row {
    const char* what;
    tRect2 a, b;
    tRect2 meet;
    bool has;
  };
  // Edges are inclusive: rectangles that only share an edge or a corner still intersect, and their
  // meet is a zero-width or zero-area rectangle.
  const Row rows[] = {
      {"overlap", R(0, 0, 10, 10), R(5, 5, 20, 20), R(5, 5, 10, 10), true},
      {"inside", R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5), true},
      {"shared edge", R(0, 0, 10, 10), R(10, 0, 20, 10), R(10, 0, 10, 10), true},
      {"shared corner", R(0, 0, 10, 10), R(10, 10, 20, 20), R(10, 10, 10, 10), true},
      {"disjoint in x", R(0, 0, 10, 10), R(11, 0, 20, 10), R(11, 0, 10, 10), false},
      {"disjoint in y", R(0, 0, 10, 10), R(0, -9, 10, -1), R(0, 0, 10, -1), false},
  };
  for (const Row& row : rows) {
    // The expected meets take the larger of the two minimums and the smaller of the two maximums
    // on each axis; disjoint in x gives x1 = max(0, 11) = 11 and x2 = min(10, 20) = 10.
    const tRect2 meet = row.a.FindIntersection(row.b);
    EXPECT_EQ(row.meet.x1, meet.x1) << row.what;
    EXPECT_EQ(row.meet.y1, meet.y1) << row.what;
    EXPECT_EQ(row.meet.x2, meet.x2) << row.what;
    EXPECT_EQ(row.meet.y2, meet.y2) << row.what;
    EXPECT_EQ(row.has, row.a.HasIntersection(row.b)) << row.what;
    // Checked both ways round, so the test holds HasIntersection symmetric.
    EXPECT_EQ(row.has, row.b.HasIntersection(row.a)) << row.what;
    // Disjoint rectangles come back inverted, without a separate empty marker.
    EXPECT_EQ(!row.has, meet.x1 > meet.x2 || meet.y1 > meet.y2) << row.what;
  }
}

TEST(Matrix23, DefaultIsTheIdentity) {
  const tMatrix23 m;
  const tVect3 v{WholeFixed(3), WholeFixed(-4), WholeFixed(5)};
  const tVect3 out = m * v;
  EXPECT_EQ(v.x, out.x);
  EXPECT_EQ(v.y, out.y);
  EXPECT_EQ(v.z, out.z);
}

TEST(Matrix23, RegistrationPointLandsOnThePosition) {
  // Registration point (10, 0), unit scale, no rotation and position (100, 50, 2): the
  // registration point must come out at the position.
  const tMatrix23 m(tVect2{WholeFixed(10), WholeFixed(0)}, tVect2{ONE_X, ONE_X}, ZERO_X,
                    tVect3{WholeFixed(100), WholeFixed(50), WholeFixed(2)});
  const tVect3 out = m * tVect3{WholeFixed(10), WholeFixed(0), WholeFixed(0)};
  EXPECT_EQ(WholeFixed(100), out.x);
  EXPECT_EQ(WholeFixed(50), out.y);
  // An input z of 0 comes out as the position's z of 2; in the next test, an input z of 7 with a
  // position z of 0 comes out as 7.
  EXPECT_EQ(WholeFixed(2), out.z);
}

TEST(Matrix23, PositiveAnglesTurnCounterClockwise) {
  tMatrix23 m;
  m.setTransform(VECT2_0, tVect2{ONE_X, ONE_X}, DEGREES90_X, VECT3_0);
  // A 90-degree turn must send VECT3_I to (0, 1), which is what counter-clockwise means here.
  const tVect3 out = m * VECT3_I;
  EXPECT_EQ(ZERO_X, out.x);
  EXPECT_EQ(ONE_X, out.y);
  // Scale applies before rotation: x scaled by 2, y by 3, then a half turn.
  m.setTransform(VECT2_0, tVect2{WholeFixed(2), WholeFixed(3)}, DEGREES180_X,
                 tVect3{WholeFixed(1), WholeFixed(1), ZERO_X});
  // (1, 1) minus a zero registration point, scaled to (2, 3), turned half way to (-2, -3), plus
  // the position (1, 1) gives (-1, -2).
  const tVect3 p = m * tVect3{WholeFixed(1), WholeFixed(1), WholeFixed(7)};
  EXPECT_EQ(WholeFixed(-1), p.x);
  EXPECT_EQ(WholeFixed(-2), p.y);
  EXPECT_EQ(WholeFixed(7), p.z);
}

TEST(Matrix23, AgreesWithRealMathsWithinRounding) {
  // pos + R(rotation)·S(scale)·(v − reg), each product rounded down: a few units of 1/65536.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coord(-200, 200), scale(-3, 3), angle(-720, 720);
  for (int n = 0; n < 2000; ++n) {
    const double rx = coord(random), ry = coord(random), sx = scale(random), sy = scale(random);
    const double px = coord(random), py = coord(random), vx = coord(random), vy = coord(random);
    const tFixed rot = tFixed::FromReal(angle(random));
    const tMatrix23 m(tVect2{tFixed::FromReal(rx), tFixed::FromReal(ry)},
                      tVect2{tFixed::FromReal(sx), tFixed::FromReal(sy)}, rot,
                      tVect3{tFixed::FromReal(px), tFixed::FromReal(py), ZERO_X});
    const tVect3 out = m * tVect3{tFixed::FromReal(vx), tFixed::FromReal(vy), ZERO_X};
    // Using the table's own sine and cosine removes the table's error from the comparison, so the
    // 0.01 tolerance, about 655 units of 1/65536, only has to cover per-product rounding.
    const double s = sin(rot).toReal(), c = cos(rot).toReal();  // the table's own sine
    // Differences are taken on the converted fixed-point inputs, so FromReal's truncation appears
    // on both sides of the comparison.
    const double dx = (tFixed::FromReal(vx) - tFixed::FromReal(rx)).toReal() * tFixed::FromReal(sx).toReal();
    const double dy = (tFixed::FromReal(vy) - tFixed::FromReal(ry)).toReal() * tFixed::FromReal(sy).toReal();
    ASSERT_NEAR(tFixed::FromReal(px).toReal() + c * dx - s * dy, out.x.toReal(), 0.01) << n;
    ASSERT_NEAR(tFixed::FromReal(py).toReal() + s * dx + c * dy, out.y.toReal(), 0.01) << n;
  }
}
