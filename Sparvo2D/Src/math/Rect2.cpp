// Rectangle intersection on closed intervals.
#include <algorithm>

#include <Sparvo2D/Vectors.h>

// Lower corners take the max and upper corners the min: x spans [0,4] and [6,9] give x1 = 6 > x2 =
// 4.
tRect2 tRect2::FindIntersection(const tRect2& other) const {
  return tRect2{std::max(x1, other.x1), std::max(y1, other.y1), std::min(x2, other.x2), std::min(y2, other.y2)};
}

bool tRect2::HasIntersection(const tRect2& other) const {
  return other.x2 >= x1 && other.x1 <= x2 && other.y2 >= y1 && other.y1 <= y2;
}
