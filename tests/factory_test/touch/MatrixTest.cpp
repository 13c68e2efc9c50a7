// The 4x4 matrix helpers against numpy: products and inverses of random matrices, and
// singular matrices refused with the output untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "FactoryTestSupport.h"
#include "hwtests/touch/Matrix.h"

namespace {
// Prints 17 significant digits, so Python rebuilds exactly the same doubles from the list literal.
std::string List(const double* v, int n) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  for (int i = 0; i < n; ++i) out << (i ? "," : "") << v[i];
  return out.str() + "]";
}

// Reads whitespace-separated numbers and stops at the first token that does not parse.
std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  return v;
}
}  // namespace

// Seed 40 makes the eight rounds repeat from run to run. Each round compares mult_m (A·B), mult_a
// (A·v) and inverse, all row-major, against numpy within a relative tolerance of 1e-9.
TEST(TollgateMatrix, ProductsAndInversesMatchNumpy) {
  std::mt19937 random(40);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  for (int round = 0; round < 8; ++round) {
    double a[16], b[16], v[4], ab[16], av[4], inv[16];
    for (double& x : a) x = value(random);
    for (double& x : b) x = value(random);
    for (double& x : v) x = value(random);
    ASSERT_EQ(0, mult_m(a, b, ab));
    ASSERT_EQ(0, mult_a(a, v, av));
    ASSERT_EQ(0, inverse(a, inv));
    const std::string script =
        "import numpy as n\nA=n.array(" + List(a, 16) + ").reshape(4,4)\nB=n.array(" + List(b, 16) +
        ").reshape(4,4)\nV=n.array(" + List(v, 4) +
        ")\nfor x in list((A@B).flat)+list(A@V)+list(n.linalg.inv(A).flat): print(repr(float(x)))\n";
    const std::vector<double> want = Numbers(factorytest::Python(script));
    // The script prints 16 product values, 4 vector values and 16 inverse values, 36 in all.
    ASSERT_EQ(36u, want.size());
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(want[i], ab[i], 1e-9 * (1 + std::abs(want[i]))) << "A.B " << i;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(want[16 + i], av[i], 1e-9 * (1 + std::abs(want[16 + i]))) << "A.v " << i;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(want[20 + i], inv[i], 1e-9 * (1 + std::abs(want[20 + i]))) << "inv " << i;
  }
}

// Every round builds a singular matrix. inverse must return -1 and leave its output untouched, and
// numpy confirms the rank is below 4.
TEST(TollgateMatrix, SingularMatricesAreRefusedAndTheIdentityIsItsOwnInverse) {
  std::mt19937 random(41);
  std::uniform_int_distribution<int> value(-9, 9);
  for (int round = 0; round < 6; ++round) {
    double m[16];
    for (double& x : m) x = value(random);
    // Rounds 0 to 3 copy row `from` into row `to`. In rounds 4 and 5, row `to` becomes twice row
    // `from` minus another row; round 4 gives row 2 = 2·row 0 − row 3.
    const int from = round % 4, to = (round + 1 + round / 4) % 4;
    for (int c = 0; c < 4; ++c)
      m[4 * to + c] = round < 4 ? m[4 * from + c] : 2 * m[4 * from + c] - m[4 * ((to + 1) % 4) + c];
    double out[16];
    // The 7.0 sentinel shows whether inverse wrote anything.
    for (double& x : out) x = 7.0;
    EXPECT_EQ(-1, inverse(m, out)) << List(m, 16);
    for (double x : out) EXPECT_EQ(7.0, x);
    // Only the first four characters are compared, which drops Python's trailing newline.
    EXPECT_EQ("True", factorytest::Python("import numpy as n\nprint(n.linalg.matrix_rank(n.array(" + List(m, 16) +
                                          ").reshape(4,4)) < 4)\n")
                          .substr(0, 4));
  }
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double out[16];
  ASSERT_EQ(0, inverse(identity, out));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity[i], out[i]);
}
