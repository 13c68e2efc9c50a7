// Fixed-point operations of libSparvo2D side by side with libfixmath's 16.16 functions on
// the same inputs (libfixmath takes radians; the work per call is what is compared).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <Sparvo2D/Fixed.h>

extern "C" {
#include <libfixmath/fix16.h>
}

namespace {

// Each iteration handles 1024 operand pairs, which is the item count reported per iteration.
constexpr size_t kCount = 1024;

std::vector<int32_t> Values(int32_t lo, int32_t hi, unsigned seed) {
  // Draws are uniform over [lo, hi] inclusive, and the seed makes every run pick the same values.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> pick(lo, hi);
  std::vector<int32_t> v(kCount);
  for (auto& x : v) x = pick(random);
  return v;
}

const std::vector<int32_t>& Operands() {
  static const std::vector<int32_t> v = Values(-0x1000000, 0x1000000, 1);  // ±256.0
  return v;
}
const std::vector<int32_t>& Divisors() {
  static const std::vector<int32_t> v = [] {
    // Divisors stay between 0x100 and 0x400000, so none is zero; every even index is negated, so
    // the signs alternate.
    std::vector<int32_t> d = Values(0x100, 0x400000, 2);
    for (size_t i = 0; i < d.size(); i += 2) d[i] = -d[i];
    return d;
  }();
  return v;
}
const std::vector<int32_t>& Degrees() {
  static const std::vector<int32_t> v = Values(-0x1680000, 0x1680000, 3);  // ±360 degrees
  return v;
}
const std::vector<int32_t>& Radians() {
  static const std::vector<int32_t> v = [] {
    std::vector<int32_t> r(Degrees());
    // The product needs 64 bits: 0x1680000 times 205887 is about 4.9e12, past the int32 range.
    // Each angle becomes the radian value that libfixmath takes.
    for (auto& x : r) x = static_cast<int32_t>(static_cast<int64_t>(x) * 205887 / (180 << 16));
    return r;
  }();
  return v;
}
const std::vector<int32_t>& Positives() {
  // The whole non-negative int32 range, for square roots.
  static const std::vector<int32_t> v = Values(0, 0x7FFFFFFF, 4);
  return v;
}

template <typename Op>
void Run(benchmark::State& state, const std::vector<int32_t>& a, const std::vector<int32_t>& b, Op op) {
  for (auto _ : state) {
    int32_t sum = 0;
    for (size_t i = 0; i < kCount; ++i) sum += op(a[i], b[i]);
    // The sum is kept so the calls are not removed as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Sparvo_Mul(benchmark::State& s) {
  Run(s, Operands(), Operands(), [](int32_t a, int32_t b) { return (tFixed::FromRaw(a) * tFixed::FromRaw(b)).raw(); });
}
void Fixmath_Mul(benchmark::State& s) { Run(s, Operands(), Operands(), fix16_mul); }
void Sparvo_Div(benchmark::State& s) {
  Run(s, Operands(), Divisors(), [](int32_t a, int32_t b) { return (tFixed::FromRaw(a) / tFixed::FromRaw(b)).raw(); });
}
void Fixmath_Div(benchmark::State& s) { Run(s, Operands(), Divisors(), fix16_div); }
void Sparvo_Sin(benchmark::State& s) {
  // Sparvo's sin gets the raw degree values, while libfixmath gets the same angles in radians.
  Run(s, Degrees(), Degrees(), [](int32_t a, int32_t) { return sin(tFixed::FromRaw(a)).raw(); });
}
void Fixmath_Sin(benchmark::State& s) {
  Run(s, Radians(), Radians(), [](int32_t a, int32_t) { return fix16_sin(a); });
}
void Sparvo_Cos(benchmark::State& s) {
  Run(s, Degrees(), Degrees(), [](int32_t a, int32_t) { return cos(tFixed::FromRaw(a)).raw(); });
}
void Fixmath_Cos(benchmark::State& s) {
  Run(s, Radians(), Radians(), [](int32_t a, int32_t) { return fix16_cos(a); });
}
void Sparvo_Sqrt(benchmark::State& s) {
  Run(s, Positives(), Positives(), [](int32_t a, int32_t) { return sqrt(tFixed::FromRaw(a)).raw(); });
}
void Fixmath_Sqrt(benchmark::State& s) {
  Run(s, Positives(), Positives(), [](int32_t a, int32_t) { return fix16_sqrt(a); });
}

BENCHMARK(Sparvo_Mul);
BENCHMARK(Fixmath_Mul);
BENCHMARK(Sparvo_Div);
BENCHMARK(Fixmath_Div);
BENCHMARK(Sparvo_Sin);
BENCHMARK(Fixmath_Sin);
BENCHMARK(Sparvo_Cos);
BENCHMARK(Fixmath_Cos);
BENCHMARK(Sparvo_Sqrt);
BENCHMARK(Fixmath_Sqrt);

}  // namespace

BENCHMARK_MAIN();
