// The exported fixed-point constants and the conversion from JSON reals.
#include <cmath>

#include <Sparvo2D/Fixed.h>
#include <Sparvo2D/Vectors.h>

// Raw values are the number times 65536: MINUS_ONE_X is -65536 and DEGREES90_X is 90 << 16, so
// angle constants compare directly with the degree arguments of sin and cos.
SPARVO2D_API tFixed MINUS_ONE_X = tFixed::FromRaw(static_cast<int32_t>(0xFFFF0000u));
SPARVO2D_API tFixed ZERO_X = tFixed::FromRaw(0);
SPARVO2D_API tFixed ONE_X = tFixed::FromRaw(0x00010000);
SPARVO2D_API tFixed DEGREES90_X = tFixed::FromRaw(0x005A0000);
SPARVO2D_API tFixed DEGREES180_X = tFixed::FromRaw(0x00B40000);
SPARVO2D_API tFixed DEGREES270_X = tFixed::FromRaw(0x010E0000);
SPARVO2D_API tFixed DEGREES360_X = tFixed::FromRaw(0x01680000);
// pi × 65536 is about 205887.4, truncated here like SQRT2_X.
SPARVO2D_API tFixed PI_X = tFixed::FromRaw(205887);
SPARVO2D_API tFixed SQRT2_X = tFixed::FromRaw(92681);  // truncated, not rounded
SPARVO2D_API tFixed ONE_HALF_X = tFixed::FromRaw(0x00008000);
SPARVO2D_API tFixed ONE_POINT_FIVE_X = tFixed::FromRaw(0x00018000);
SPARVO2D_API tFixed EPSILON_X = tFixed::FromRaw(1);
SPARVO2D_API tFixed MAX_X = tFixed::FromRaw(INT32_MAX);
SPARVO2D_API tFixed MIN_X = tFixed::FromRaw(INT32_MIN);

// Unit vectors along x, y and z, each with one whole unit in a single component.
SPARVO2D_API tVect2 VECT2_0 = {tFixed(), tFixed()};
SPARVO2D_API tVect2 VECT2_I = {tFixed::FromInt(1), tFixed()};
SPARVO2D_API tVect2 VECT2_J = {tFixed(), tFixed::FromInt(1)};
SPARVO2D_API tVect3 VECT3_0 = {tFixed(), tFixed(), tFixed()};
SPARVO2D_API tVect3 VECT3_I = {tFixed::FromInt(1), tFixed(), tFixed()};
SPARVO2D_API tVect3 VECT3_J = {tFixed(), tFixed::FromInt(1), tFixed()};
SPARVO2D_API tVect3 VECT3_K = {tFixed(), tFixed(), tFixed::FromInt(1)};

// Worked values: 1.5 scales to 98304, raw 0x18000; -0.00001 scales to about -0.66 and truncates to
// 0; 40000 scales past 2147483647 and saturates to MAX_X.
tFixed tFixed::FromReal(double r) {
  // A float-to-int conversion out of range is undefined: file values must not reach it.
  const double scaled = r * 65536.0;
  // NaN fails both range tests below, so it must be caught first or it would reach the cast.
  if (std::isnan(scaled)) return FromRaw(0);
  if (scaled >= 2147483647.0) return FromRaw(INT32_MAX);
  if (scaled <= -2147483648.0) return FromRaw(INT32_MIN);
  return FromRaw(static_cast<int32_t>(scaled));
}
