// tFixed arithmetic, constants and conversions against 128-bit integer references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <Sparvo2D/Fixed.h>

namespace {

// Keeps the low 32 bits through the unsigned types, whose conversions are defined modulo 2^32,
// then reads them as a signed value; for example, 2^32 + 5 gives 5.
int32_t Low32(__int128 v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned __int128>(v))); }

// Takes the exact product in 128 bits and shifts it right 16 with sign extension, so it floors,
// then wraps it: -1 × 1 gives -1 >> 16 = -1, not 0.
int32_t RefMul(int32_t a, int32_t b) { return Low32((static_cast<__int128>(a) * b) >> 16); }

// Scales by 2^32 and then divides, giving 16 extra fraction bits; for example, -1 / 0x20000 gives
// -2^32 / 2^17 = -32768, and the shift floors that to -1.
int32_t RefDiv(int32_t a, int32_t b) {
  const __int128 q = static_cast<__int128>(a) * (static_cast<__int128>(1) << 32) / b;  // truncates toward zero
  return Low32(q >> 16);  // then rounds toward minus infinity
}

// Operands that reach the corners: signs, wrap-around, tiny and huge values.
std::vector<int32_t> Operands() {
  std::vector<int32_t> v = {0,          1,           -1,     2,      -2,         0x8000,    -0x8000,       0x10000,
                            -0x10000,   0x18000,     0x7FFF, 0xFFFF, 0x7FFFFFFF, INT32_MIN, INT32_MIN + 1, 0x7FFF0000,
                            0x12345678, -0x12345678, 3,      7};
  // A fixed seed keeps the list the same on every run: 400 full-range values and 200 within
  // ±0x100000, that is ±16.0.
  std::mt19937 random(20);
  for (int i = 0; i < 400; ++i) v.push_back(static_cast<int32_t>(random()));
  for (int i = 0; i < 200; ++i) v.push_back(static_cast<int32_t>(random() % 0x200000) - 0x100000);
  return v;
}

}  // namespace

TEST(FixedArithmetic, ConstantsHoldTheirStoredValues) {
  struct Row {
    const char* name;
    tFixed value;
    uint32_t stored;
  };
  const Row rows[] = {
      {"MINUS_ONE_X", MINUS_ONE_X, 0xFFFF0000},
      {"ZERO_X", ZERO_X, 0},
      {"ONE_X", ONE_X, 0x00010000},
      {"DEGREES90_X", DEGREES90_X, 0x005A0000},
      {"DEGREES180_X", DEGREES180_X, 0x00B40000},
      {"DEGREES270_X", DEGREES270_X, 0x010E0000},
      {"DEGREES360_X", DEGREES360_X, 0x01680000},
      {"PI_X", PI_X, 205887},
      {"SQRT2_X", SQRT2_X, 92681},
      {"ONE_HALF_X", ONE_HALF_X, 0x8000},
      {"ONE_POINT_FIVE_X", ONE_POINT_FIVE_X, 0x18000},
      {"EPSILON_X", EPSILON_X, 1},
      {"MAX_X", MAX_X, 0x7FFFFFFF},
      {"MIN_X", MIN_X, 0x80000000},
  };
  // Compared as uint32_t so that the table can give negative constants, such as MINUS_ONE_X, as
  // their stored hex.
  for (const Row& row : rows) EXPECT_EQ(row.stored, static_cast<uint32_t>(row.value.raw())) << row.name;
  // The truncated constants are what the integer maths gives, not the rounded values.
  EXPECT_EQ(static_cast<int32_t>(std::floor(M_PI * 65536)), PI_X.raw());
  EXPECT_EQ(static_cast<int32_t>(std::floor(std::sqrt(2.0) * 65536)), SQRT2_X.raw());
}

TEST(FixedArithmetic, AdditionAndSubtractionWrapIn32Bits) {
  EXPECT_EQ(INT32_MIN, (MAX_X + EPSILON_X).raw());
  EXPECT_EQ(INT32_MAX, (MIN_X - EPSILON_X).raw());
  // Negating MIN_X wraps back to MIN_X.
  EXPECT_EQ(INT32_MIN, (-MIN_X).raw());
  // 1.5 + 1.0 is 2.5, stored as 0x28000.
  EXPECT_EQ(0x28000, (ONE_POINT_FIVE_X + ONE_X).raw());
}

TEST(FixedArithmetic, MultiplicationMatchesThe128BitReference) {
  const std::vector<int32_t> v = Operands();
  // 620 operands give 384,400 pairs; ASSERT stops at the first mismatch instead of reporting every
  // one.
  for (int32_t a : v)
    for (int32_t b : v) ASSERT_EQ(RefMul(a, b), (tFixed::FromRaw(a) * tFixed::FromRaw(b)).raw()) << a << " * " << b;
}

TEST(FixedArithmetic, MultiplicationRoundsTowardMinusInfinity) {
  EXPECT_EQ(-1, (-EPSILON_X * EPSILON_X).raw());  // not 0
  EXPECT_EQ(0, (EPSILON_X * EPSILON_X).raw());
  // -0x8000 × 1 is -0x8000 before the shift, and flooring half of the last unit below zero gives
  // -1.
  EXPECT_EQ(-1, (tFixed::FromRaw(-0x8000) * tFixed::FromRaw(1)).raw());
  // 0x8000 × 0x30000 is 0x180000000; shifted right 16, it is 0x18000, which is 1.5.
  EXPECT_EQ(0x18000, (ONE_HALF_X * tFixed::FromInt(3)).raw());
}

TEST(FixedArithmetic, DivisionMatchesThe128BitReference) {
  const std::vector<int32_t> v = Operands();
  for (int32_t a : v)
    for (int32_t b : v) {
      // Zero divisors are left to DivisionEdgesNeverTrap.
      if (b == 0) continue;
      ASSERT_EQ(RefDiv(a, b), (tFixed::FromRaw(a) / tFixed::FromRaw(b)).raw()) << a << " / " << b;
    }
}

TEST(FixedArithmetic, DivisionEdgesNeverTrap) {
  // The only quotient that overflows 64 bits keeps the formula's exact low 32 bits.
  EXPECT_EQ(RefDiv(INT32_MIN, -1), (MIN_X / -EPSILON_X).raw());
  // MIN_X × 2^32 / -1 is 2^63; shifted right 16, it is 2^47, whose low 32 bits are 0.
  EXPECT_EQ(0, (MIN_X / -EPSILON_X).raw());
  // Division by zero saturates by the sign of the dividend.
  EXPECT_EQ(MAX_X, ONE_X / ZERO_X);
  // A zero dividend counts as non-negative, so 0 / 0 saturates to MAX_X.
  EXPECT_EQ(MAX_X, ZERO_X / ZERO_X);
  EXPECT_EQ(MIN_X, MINUS_ONE_X / ZERO_X);
  // Truncation first, then the shift: -1/65536 / 2 stays -1/65536 rather than 0.
  EXPECT_EQ(-1, (-EPSILON_X / tFixed::FromInt(2)).raw());
  // 0x10000 × 2^32 / 0x20000 is 2^31, and the shift gives 0x8000, one half.
  EXPECT_EQ(0x8000, (ONE_X / tFixed::FromInt(2)).raw());
}

TEST(FixedArithmetic, ConversionsFromIntegersAndReals) {
  EXPECT_EQ(0x50000, tFixed::FromInt(5).raw());
  EXPECT_EQ(static_cast<int32_t>(0xFFFB0000), tFixed::FromInt(-5).raw());
  // -0x20001 is just below -2.0, and toInt floors it to -3.
  EXPECT_EQ(-3, tFixed::FromRaw(-0x20001).toInt());  // floor
  struct Row {
    double real;
    int32_t raw;
  };
  // FromReal truncates toward zero, so ±0.00001 (about ±0.66 units) both give 0 and -1.99999 units
  // gives -1; out-of-range values and infinity saturate, and NaN gives 0.
  const Row rows[] = {
      {1.5, 98304},
      {2.25, 147456},
      {-1.5, -98304},
      {0.00001, 0},
      {-0.00001, 0},
      {1.0 / 65536, 1},
      {-1.99999 / 65536, -1},
      {32767.99998, 0x7FFFFFFE},
      {1e10, INT32_MAX},
      {-1e10, INT32_MIN},
      {-32768.0, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), INT32_MAX},
  };
  for (const Row& row : rows) EXPECT_EQ(row.raw, tFixed::FromReal(row.real).raw()) << row.real;
}
