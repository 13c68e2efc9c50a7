// tFixed: the 16.16 fixed-point number of all 2D geometry, its arithmetic, the exported
// constants and the table-driven trigonometry (angles in degrees) and square root.
#pragma once
#include <Sparvo2D/Sparvo2DExport.h>
#include <cstdint>

class tFixed {
 public:
  // Zero.
  constexpr tFixed() : mValue(0) {}

  // The stored integer v stands for v / 65536.
  static constexpr tFixed FromRaw(int32_t v) { return tFixed(v, 0); }
  // n × 65536, wrapping like every 32-bit operation here.
  static constexpr tFixed FromInt(int32_t n) { return tFixed(static_cast<int32_t>(static_cast<uint32_t>(n) << 16), 0); }
  // r × 65536 truncated toward zero (JSON reals); out of range saturates, NaN gives 0.
  static SPARVO2D_API tFixed FromReal(double r);

  // The stored integer.
  constexpr int32_t raw() const { return mValue; }
  // The integer part, rounded toward minus infinity.
  constexpr int32_t toInt() const { return mValue >> 16; }
  double toReal() const { return mValue / 65536.0; }

  // Wrapping 32-bit sums and differences.
  friend constexpr tFixed operator+(tFixed a, tFixed b) {
    return FromRaw(Wrap(static_cast<uint32_t>(a.mValue) + static_cast<uint32_t>(b.mValue)));
  }
  friend constexpr tFixed operator-(tFixed a, tFixed b) {
    return FromRaw(Wrap(static_cast<uint32_t>(a.mValue) - static_cast<uint32_t>(b.mValue)));
  }
  friend constexpr tFixed operator-(tFixed a) { return FromRaw(Wrap(0u - static_cast<uint32_t>(a.mValue))); }
  // Full 64-bit product shifted right arithmetically: rounds toward minus infinity.
  friend constexpr tFixed operator*(tFixed a, tFixed b) {
    return FromRaw(Wrap(static_cast<uint64_t>((static_cast<int64_t>(a.mValue) * b.mValue) >> 16)));
  }
  // (a × 2^32 / b) >> 16, truncating division. Division by zero saturates (MAX for a >= 0,
  // MIN below) instead of trapping; the one 64-bit overflow, MIN / -EPSILON, gives the
  // formula's exact low 32 bits (0).
  friend constexpr tFixed operator/(tFixed a, tFixed b) {
    if (b.mValue == 0) return FromRaw(a.mValue < 0 ? INT32_MIN : INT32_MAX);
    if (b.mValue == -1) return FromRaw(Wrap((0u - static_cast<uint32_t>(a.mValue)) << 16));
    return FromRaw(Wrap(static_cast<uint64_t>((static_cast<int64_t>(a.mValue) * (int64_t(1) << 32) / b.mValue) >> 16)));
  }

  tFixed& operator+=(tFixed o) { return *this = *this + o; }
  tFixed& operator-=(tFixed o) { return *this = *this - o; }
  tFixed& operator*=(tFixed o) { return *this = *this * o; }
  tFixed& operator/=(tFixed o) { return *this = *this / o; }

  // Comparisons of the stored integers.
  friend constexpr bool operator==(tFixed a, tFixed b) { return a.mValue == b.mValue; }
  friend constexpr bool operator!=(tFixed a, tFixed b) { return a.mValue != b.mValue; }
  friend constexpr bool operator<(tFixed a, tFixed b) { return a.mValue < b.mValue; }
  friend constexpr bool operator<=(tFixed a, tFixed b) { return a.mValue <= b.mValue; }
  friend constexpr bool operator>(tFixed a, tFixed b) { return a.mValue > b.mValue; }
  friend constexpr bool operator>=(tFixed a, tFixed b) { return a.mValue >= b.mValue; }

 private:
  constexpr tFixed(int32_t v, int) : mValue(v) {}
  static constexpr int32_t Wrap(uint64_t bits) { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
  int32_t mValue;
};

// Writable process globals, as titles link them; nothing changes them after load.
SPARVO2D_API extern tFixed MINUS_ONE_X;
SPARVO2D_API extern tFixed ZERO_X;
SPARVO2D_API extern tFixed ONE_X;
SPARVO2D_API extern tFixed DEGREES90_X;
SPARVO2D_API extern tFixed DEGREES180_X;
SPARVO2D_API extern tFixed DEGREES270_X;
SPARVO2D_API extern tFixed DEGREES360_X;
SPARVO2D_API extern tFixed PI_X;
SPARVO2D_API extern tFixed SQRT2_X;
SPARVO2D_API extern tFixed ONE_HALF_X;
SPARVO2D_API extern tFixed ONE_POINT_FIVE_X;
SPARVO2D_API extern tFixed EPSILON_X;
SPARVO2D_API extern tFixed MAX_X;
SPARVO2D_API extern tFixed MIN_X;

// Angles in degrees; sine and cosine interpolate a quarter-degree table.
SPARVO2D_API tFixed sin(tFixed angle);
SPARVO2D_API tFixed cos(tFixed angle);
// sin / cos; where the cosine is 0 it saturates like the division.
SPARVO2D_API tFixed tan(tFixed angle);
// floor(sqrt(a × 65536)) with the argument read as unsigned.
SPARVO2D_API tFixed sqrt(tFixed a);
