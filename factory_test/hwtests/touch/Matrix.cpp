// 4x4 matrix helpers: products and the inverse by cofactors.
#include "hwtests/touch/Matrix.h"

namespace {
// The 3x3 minor of m without row r and column c.
double Minor(const double* m, int r, int c) {
  double a[9];
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 4; ++j)
      if (j != c) a[k++] = m[4 * i + j];
  }
  return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

double Cofactor(const double* m, int r, int c) { return ((r + c) % 2 == 0 ? 1.0 : -1.0) * Minor(m, r, c); }
}  // namespace

int mult_a(const double* m, const double* v, double* out) {
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3] * v[3];
  for (int i = 0; i < 4; ++i) out[i] = r[i];  // out may be v
  return 0;
}

int mult_m(const double* a, const double* b, double* out) {
  double r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = sum;
    }
  for (int i = 0; i < 16; ++i) out[i] = r[i];  // out may be a or b
  return 0;
}

int inverse(const double* m, double* out) {
  double det = 0.0;
  for (int c = 0; c < 4; ++c) det += m[c] * Cofactor(m, 0, c);
  if (det == 0.0) return -1;
  double r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[4 * j + i] = Cofactor(m, i, j) / det;  // adjugate: transposed
  for (int i = 0; i < 16; ++i) out[i] = r[i];
  return 0;
}
