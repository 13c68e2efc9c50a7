// The factory program's 4x4 matrix helpers on row-major arrays of 16 doubles (M[r][c] at
// 4r + c). Nothing in the program calls them.
#pragma once

int mult_a(const double* m, const double* v, double* out);  // out = M.v (4-vectors); 0
int mult_m(const double* a, const double* b, double* out);  // out = A.B; 0
// The inverse by the adjugate; -1 with `out` untouched when the determinant is exactly 0.
int inverse(const double* m, double* out);
