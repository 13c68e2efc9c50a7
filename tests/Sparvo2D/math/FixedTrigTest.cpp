// Sine table, sin, cos, tan and sqrt: exact integer results against independent references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include <Sparvo2D/Fixed.h>
#include "math/SineTable.h"

namespace {

constexpr int32_t kDeg = 0x10000;
constexpr int32_t kQuarter = 0x4000;

// round(65536 × sin(i / 4 degrees)) from the C library, i in 0..360 (360 gives 65536).
int32_t OracleEntry(int i) {
  return static_cast<int32_t>(std::floor(65536.0 * std::sin(i / 4.0 * M_PI / 180.0) + 0.5));
}

// The interpolation formula on the oracle table, for 0 <= a <= 90 degrees.
int32_t OracleFirstQuadrant(int64_t a) {
  if (a == 90 * kDeg) return 65536;
  const int i = static_cast<int>(a >> 14);
  const uint32_t f = static_cast<uint32_t>(a & 0x3FFF);
  const uint32_t s0 = OracleEntry(i), s1 = OracleEntry(i + 1);
  return static_cast<int32_t>(s0 + ((f * (s1 - s0)) >> 14));
}

// Folds any angle (not MIN) into the first quadrant with exact integer steps.
int32_t OracleSin(int32_t angle) {
  int64_t a = angle;
  int sign = 1;
  if (a < 0) {
    a = -a;
    sign = -1;
  }
  a %= 360 * kDeg;
  if (a >= 180 * kDeg) {
    a -= 180 * kDeg;
    sign = -sign;
  }
  if (a > 90 * kDeg) a = 180 * kDeg - a;
  return sign * OracleFirstQuadrant(a);
}

uint32_t IntegerSqrt(uint64_t n) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return static_cast<uint32_t>(r);
}

tFixed Degrees(double d) { return tFixed::FromReal(d); }

}  // namespace

TEST(FixedTrig, SineTableEntriesAreRoundedSines) {
  for (int i = 0; i < kSineTableSize; ++i) ASSERT_EQ(OracleEntry(i), kSineTable[i]) << "entry " << i;
  EXPECT_EQ(32768, kSineTable[120]);
  EXPECT_EQ(65535, kSineTable[359]);
}

TEST(FixedTrig, SinAndCosAtEveryQuarterDegreeOfTheCircle) {
  for (int k = -1440; k < 2 * 1440; ++k) {
    const int32_t a = k * kQuarter;
    ASSERT_EQ(OracleSin(a), sin(tFixed::FromRaw(a)).raw()) << "sin of " << k / 4.0;
    ASSERT_EQ(OracleSin(a + 90 * kDeg), cos(tFixed::FromRaw(a)).raw()) << "cos of " << k / 4.0;
  }
}

TEST(FixedTrig, SinInterpolatesBetweenEntriesForAnyAngle) {
  std::mt19937 random(101);
  for (int n = 0; n < 200000; ++n) {
    int32_t a = static_cast<int32_t>(random());
    if (a == INT32_MIN) continue;
    if (n % 2) a >>= 8;  // many angles within a few turns
    ASSERT_EQ(OracleSin(a), sin(tFixed::FromRaw(a)).raw()) << "sin of raw " << a;
  }
}

TEST(FixedTrig, SinEdgeCases) {
  struct Row {
    double degrees;
    int32_t raw;
  };
  const Row rows[] = {{0, 0},        {90, 65536},  {30, 0x8000}, {180, 0},  {270, -65536},
                      {-90, -65536}, {450, 65536}, {360, 0},     {-180, 0}, {720 + 30, 0x8000}};
  for (const Row& row : rows) EXPECT_EQ(row.raw, sin(Degrees(row.degrees)).raw()) << row.degrees;
  EXPECT_EQ(ONE_X, cos(ZERO_X));
  EXPECT_EQ(ZERO_X, cos(DEGREES90_X));
  // Just under 90 degrees the last entry interpolates toward 1.0, never past the table.
  const int32_t near90 = sin(tFixed::FromRaw(90 * kDeg - 1)).raw();
  EXPECT_GE(near90, 65535);
  EXPECT_LT(near90, 65536);
  EXPECT_EQ(65535 + ((0x3FFFu * 1u) >> 14), static_cast<uint32_t>(near90));
  // MIN_X cannot be negated: it reads as sin(MIN_X + 90 degrees).
  EXPECT_EQ(sin(tFixed::FromRaw(static_cast<int32_t>(0x805A0000u))), sin(MIN_X));
  EXPECT_EQ(-OracleSin(0x7FA60000), sin(MIN_X).raw());
}

TEST(FixedTrig, SinStaysCloseToTheRealSine) {
  // A sanity bound chosen here: chord error and rounding stay within 2/65536.
  for (int32_t a = -400 * kDeg; a <= 400 * kDeg; a += 977) {
    const double real = 65536.0 * std::sin(a / 65536.0 * M_PI / 180.0);
    ASSERT_NEAR(real, sin(tFixed::FromRaw(a)).raw(), 2.0) << a;
  }
}

TEST(FixedTrig, TanIsSineOverCosineAndSaturatesWhereCosineIsZero) {
  EXPECT_EQ(ONE_X, tan(Degrees(45)));
  EXPECT_EQ(ZERO_X, tan(ZERO_X));
  EXPECT_EQ(sin(Degrees(30)) / cos(Degrees(30)), tan(Degrees(30)));
  EXPECT_EQ(MAX_X, tan(DEGREES90_X));
  EXPECT_EQ(MIN_X, tan(DEGREES270_X));
}

TEST(FixedSqrt, MatchesTheIntegerSquareRoot) {
  const uint32_t edges[] = {0,          1,          2,          3,          0x10000,    0x40000,    0x20000,
                            0xFFFF0000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00010001, 0x00008000, 0x3FFFFFFF};
  for (uint32_t a : edges)
    EXPECT_EQ(IntegerSqrt(static_cast<uint64_t>(a) << 16), static_cast<uint32_t>(sqrt(tFixed::FromRaw(a)).raw())) << a;
  // Perfect squares of a·65536 and their neighbours.
  for (uint64_t root = 1; root < (1u << 24); root = root * 3 + 1)
    for (int64_t delta = -1; delta <= 1; ++delta) {
      const uint64_t n = root * root + delta;
      if ((n & 0xFFFF) != 0 && delta != 0) continue;
      const uint32_t a = static_cast<uint32_t>(n >> 16);
      ASSERT_EQ(IntegerSqrt(static_cast<uint64_t>(a) << 16), static_cast<uint32_t>(sqrt(tFixed::FromRaw(a)).raw()));
    }
  std::mt19937 random(7);
  for (int n = 0; n < 500000; ++n) {
    uint32_t a = random();
    a >>= n % 32;  // every magnitude
    ASSERT_EQ(IntegerSqrt(static_cast<uint64_t>(a) << 16), static_cast<uint32_t>(sqrt(tFixed::FromRaw(a)).raw())) << a;
  }
}

TEST(FixedSqrt, EdgeCases) {
  EXPECT_EQ(ONE_X, sqrt(ONE_X));
  EXPECT_EQ(tFixed::FromInt(2), sqrt(tFixed::FromInt(4)));
  EXPECT_EQ(SQRT2_X, sqrt(tFixed::FromInt(2)));
  EXPECT_EQ(ZERO_X, sqrt(ZERO_X));
  EXPECT_EQ(0x00FFFF7F, sqrt(MINUS_ONE_X).raw());  // negative reads as a large unsigned value
}
