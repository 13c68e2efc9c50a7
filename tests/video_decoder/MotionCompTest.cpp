// Motion compensation: half-pixel rounding, clamping, chroma vectors, borders, the aligned and
// unaligned members, and skipped-macroblock copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "MotionComp.h"

namespace {

// A bordered plane of w x h picture pixels with the decoder's 16-pixel border.
struct Plane {
  // Each picture pixel sits inside a 16-pixel border on every side, so stride is width + 32 and
  // the buffer holds (width + 32) x (height + 32) zeroed bytes. For Plane(16, 16) that is a stride
  // of 48 and 2304 bytes.
  int w, h, stride;
  std::vector<unsigned char> bytes;
  Plane(int width, int height) : w(width), h(height), stride(width + 32), bytes((width + 32) * (height + 32), 0) {}
  // The 16 added to both coordinates lets tests address the border with negative or past-the-edge
  // coordinates down to -16 and up to side + 15; at(0, 0) of a 16 x 16 plane is byte 16 * 48 + 16
  // = 784.
  unsigned char* at(int x, int y) { return &bytes[(y + 16) * stride + x + 16]; }
};

// Columns alternate 10 and 20, so a horizontal half step averages a 10 and a 20 at every position:
// (10 + 20 + 1) >> 1 = 15. The checkerboard of 0 and 255 gives the same value for a diagonal or a
// vertical half step.
TEST(MotionCompTest, HalfPixelRounding) {
  Plane columns(16, 16), checker(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      *columns.at(x, y) = x % 2 ? 20 : 10;
      *checker.at(x, y) = (x + y) % 2 ? 255 : 0;
    }
  unsigned char out[64];
  // The calls pass the reference, its stride, the block position, the vector in half pixels, the
  // destination and its stride, then an optional residual and its stride.
  PredictBlock(columns.at(0, 0), columns.stride, 0, 0, 1, 0, out, 8, nullptr, 0);
  for (unsigned char v : out) EXPECT_EQ(15, v);
  // A diagonal half step sums two 0s and two 255s: (510 + 2) >> 2 = 128.
  PredictBlock(checker.at(0, 0), checker.stride, 0, 0, 1, 1, out, 8, nullptr, 0);
  for (unsigned char v : out) EXPECT_EQ(128, v);
  PredictBlock(checker.at(0, 0), checker.stride, 0, 0, 0, 1, out, 8, nullptr, 0);
  for (unsigned char v : out) EXPECT_EQ(128, v);  // (0 + 255 + 1) >> 1
  // -1 is a half step left of the pixel: source column -1 (arithmetic shift), then halves.
  PredictBlock(columns.at(0, 0), columns.stride, 8, 0, -1, 0, out, 8, nullptr, 0);
  for (unsigned char v : out) EXPECT_EQ(15, v);
}

// The plane is filled with one value and the vector (2, 0) is a whole-pixel step, so the
// prediction is the fill value. Only the add and the 0..255 clamp are tested: 250 + 20 = 270
// stores 255, while 100 - 7 = 93 passes through.
TEST(MotionCompTest, ResidualsAreAddedAndClamped) {
  Plane p(16, 16);
  const struct {
    int pred, residual, stored;
  } cases[] = {{250, 20, 255}, {5, -20, 0}, {0, 5000, 255}, {255, -5000, 0}, {100, -7, 93}};
  for (const auto& c : cases) {
    for (auto& b : p.bytes) b = static_cast<unsigned char>(c.pred);
    std::vector<int16_t> residual(64, static_cast<int16_t>(c.residual));
    unsigned char out[64];
    PredictBlock(p.at(0, 0), p.stride, 0, 0, 2, 0, out, 8, residual.data(), 8);
    for (unsigned char v : out) EXPECT_EQ(c.stored, v) << c.pred << " + " << c.residual;
  }
}

// Single pairs map one luma vector component to its chroma component. Sums pairs map the total of
// a four-vector macroblock's four components to one chroma component, as used with the sums 5 and
// 3 further down.
TEST(MotionCompTest, ChromaVectors) {
  const std::pair<int, int> single[] = {{0, 0},   {3, 1}, {5, 3}, {6, 3},   {-3, -1},  {4, 2},
                                        {-4, -2}, {1, 1}, {2, 1}, {31, 15}, {-32, -16}};
  for (auto [luma, chroma] : single) EXPECT_EQ(chroma, ChromaFromLuma(luma)) << luma;
  const std::pair<int, int> sums[] = {{4, 1}, {16, 2}, {-14, -2}, {0, 0},      {2, 0},
                                      {3, 1}, {13, 1}, {14, 2},   {-128, -16}, {124, 15}};
  for (auto [sum, chroma] : sums) EXPECT_EQ(chroma, ChromaFromLumaSum(sum)) << sum;
}

// The top-left block of the top-left macroblock with vector (-32, -32) reads only the border,
// which replicates the picture's top-left pixel.
TEST(MotionCompTest, BordersReplicateTheEdgePixels) {
  // FillPlaneBoundaries copies edge pixels outward. Corners take the corner pixel, and the rows
  // above and columns beside take the nearest edge pixel of the same column or row.
  Plane p(32, 32);
  std::mt19937 gen(1);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) *p.at(x, y) = static_cast<unsigned char>(gen());
  FillPlaneBoundaries(p.at(0, 0), 32, 32, p.stride);
  EXPECT_EQ(*p.at(0, 0), *p.at(-16, -16));
  EXPECT_EQ(*p.at(31, 0), *p.at(47, -16));
  EXPECT_EQ(*p.at(0, 31), *p.at(-16, 47));
  EXPECT_EQ(*p.at(31, 31), *p.at(47, 47));
  EXPECT_EQ(*p.at(5, 0), *p.at(5, -9));
  EXPECT_EQ(*p.at(31, 7), *p.at(40, 7));
  unsigned char out[64];
  // -32 >> 1 = -16 whole pixels, so the block at (0, 0) reads columns and rows -16..-9, all inside
  // the top-left corner of the border.
  PredictBlock(p.at(0, 0), p.stride, 0, 0, -32, -32, out, 8, nullptr, 0);
  for (unsigned char v : out) EXPECT_EQ(*p.at(0, 0), v);
  // The far corner: vector (31, 31) on the bottom-right block stays inside the border.
  PredictBlock(p.at(0, 0), p.stride, 24, 24, 31, 31, out, 8, nullptr, 0);
  for (unsigned char v : out) EXPECT_EQ(*p.at(31, 31), v);
}

// Every vector parity and source alignment, with and without residuals, against the rule.
TEST(MotionCompTest, PredictionFollowsTheRoundingRule) {
  // The block sits at (24, 8) so that vectors from -9 to 9 and -3 to 3 stay inside the border.
  // Residuals of up to ±400 push many results past both clamps.
  Plane p(64, 32);
  std::mt19937 gen(4);
  for (auto& b : p.bytes) b = static_cast<unsigned char>(gen());
  std::vector<int16_t> residual(64);
  for (auto& r : residual) r = static_cast<int16_t>(static_cast<int>(gen() % 801) - 400);
  for (int vx = -9; vx <= 9; ++vx) {
    for (int vy = -3; vy <= 3; ++vy) {
      for (bool withResidual : {false, true}) {
        unsigned char out[64];
        PredictBlock(p.at(0, 0), p.stride, 24, 8, vx, vy, out, 8, withResidual ? residual.data() : nullptr, 8);
        for (int r = 0; r < 8; ++r) {
          for (int c = 0; c < 8; ++c) {
            // The whole-pixel offset is the arithmetic shift of the vector and the parity picks
            // the interpolation. For example, vx = -3 gives -2 and averages columns 22 + c and 23
            // + c.
            const unsigned char* s = p.at(24 + c + (vx >> 1), 8 + r + (vy >> 1));
            int pred = s[0];
            if ((vx & 1) && (vy & 1))
              pred = (s[0] + s[1] + s[p.stride] + s[p.stride + 1] + 2) >> 2;
            else if (vx & 1)
              pred = (s[0] + s[1] + 1) >> 1;
            else if (vy & 1)
              pred = (s[0] + s[p.stride] + 1) >> 1;
            if (withResidual) pred = std::min(255, std::max(0, pred + residual[8 * r + c]));
            ASSERT_EQ(pred, out[8 * r + c]) << vx << "," << vy << " at " << c << "," << r;
          }
        }
      }
    }
  }
}

// Aligned members read words, unaligned ones bytes: same results at every source alignment.
TEST(MotionCompTest, AlignedAndUnalignedMembersAgree) {
  // The source start moves across eight byte offsets from column 8, so each aligned/unaligned pair
  // is compared at every word alignment. The Zb members take no residual.
  Plane p(64, 32);
  std::mt19937 gen(2);
  for (auto& b : p.bytes) b = static_cast<unsigned char>(gen());
  std::vector<int16_t> residual(64);
  for (auto& r : residual) r = static_cast<int16_t>(static_cast<int>(gen() % 601) - 300);
  const struct {
    AddIn8x8Fn a, b;
  } withResidual[] = {{AddIn8x8PlainCopyAligned, AddIn8x8PlainCopyUnAligned},
                      {AddIn8x8VertInterpolateAligned, AddIn8x8VertInterpolateUnaligned}};
  const struct {
    AddIn8x8ZbFn a, b;
  } plain[] = {{AddIn8x8PlainCopyAlignedZb, AddIn8x8PlainCopyUnAlignedZb},
               {AddIn8x8HorizInterpolateAlignedZb, AddIn8x8HorizInterpolateUnalignedZb},
               {AddIn8x8VertInterpolateAlignedZb, AddIn8x8VertInterpolateUnAlignedZb}};
  for (int x = 0; x < 8; ++x) {
    const unsigned char* src = p.at(8 + x, 4);
    for (const auto& m : withResidual) {
      unsigned char oa[64], ob[64];
      m.a(src, p.stride, oa, 8, residual.data(), 8);
      m.b(src, p.stride, ob, 8, residual.data(), 8);
      EXPECT_EQ(0, memcmp(oa, ob, 64)) << "offset " << x;
    }
    for (const auto& m : plain) {
      unsigned char oa[64], ob[64];
      m.a(src, p.stride, oa, 8);
      m.b(src, p.stride, ob, 8);
      EXPECT_EQ(0, memcmp(oa, ob, 64)) << "offset " << x;
    }
    // With and without a zero residual the members give the same prediction.
    std::vector<int16_t> zero(64, 0);
    unsigned char oa[64], ob[64];
    AddIn8x8HorizInterpolate(src, p.stride, oa, 8, zero.data(), 8);
    AddIn8x8HorizInterpolateUnalignedZb(src, p.stride, ob, 8);
    EXPECT_EQ(0, memcmp(oa, ob, 64));
    AddIn8x8DiagonalInterpolate(src, p.stride, oa, 8, zero.data(), 8);
    AddIn8x8DiagonalInterpolateZb(src, p.stride, ob, 8);
    EXPECT_EQ(0, memcmp(oa, ob, 64));
  }
}

// A one-vector macroblock (predicted as one 16 x 16 area where the processor allows) equals its
// four luma blocks and two chroma blocks predicted one by one, for every half-pixel case, the
// vector range's ends and every coded mask, residuals past the clamps included.
TEST(MotionCompTest, OneVectorMacroblocksEqualTheirBlocks) {
  // The macroblock sits at (16, 16) of a 48 x 48 luma plane. The residual is 256 luma values with
  // stride 16, then U at 256 and V at 320, each 8 x 8 with stride 8.
  Plane y(48, 48), u(24, 24), v(24, 24);
  std::mt19937 gen(5);
  for (Plane* p : {&y, &u, &v})
    for (auto& b : p->bytes) b = static_cast<unsigned char>(gen());
  unsigned char* ref[3] = {y.at(0, 0), u.at(0, 0), v.at(0, 0)};
  std::vector<int16_t> residual(384);
  const int components[] = {-32, -31, -4, -3, -1, 0, 1, 2, 7, 30, 31};
  for (int vx : components) {
    for (int vy : components) {
      const unsigned mask = gen() % 64;
      for (auto& r : residual) r = static_cast<int16_t>(static_cast<int>(gen() % 601) - 300);
      Plane cy(48, 48), cu(24, 24), cv(24, 24), ey(48, 48), eu(24, 24), ev(24, 24);
      // The type is drawn as 0 or 1, and both are expected to give the same output as the
      // block-by-block prediction.
      short types[1] = {static_cast<short>(gen() % 2)};
      macroblockvec_t vectors[1] = {{{vx, vx, vx, vx}, {vy, vy, vy, vy}}};
      ASSERT_EQ(0, MotionCompensation(0, 16, 16, types, vectors, ref, cy.at(16, 16), cu.at(8, 8), cv.at(8, 8),
                                      residual.data(), y.stride, u.stride, mask));
      for (int b = 0; b < 4; ++b) {
        const int bx = (b & 1) * 8, by = (b >> 1) * 8;
        // Mask bits 8, 4, 2 and 1 select luma blocks 0..3 in raster order, 32 selects U and 16
        // selects V. Each luma block's residual starts at by * 16 + bx.
        PredictBlock(ref[0], y.stride, 16 + bx, 16 + by, vx, vy, ey.at(16 + bx, 16 + by), y.stride,
                     (mask & (8u >> b)) ? residual.data() + by * 16 + bx : nullptr, 16);
      }
      const int cx = ChromaFromLuma(vx), cyv = ChromaFromLuma(vy);
      PredictBlock(ref[1], u.stride, 8, 8, cx, cyv, eu.at(8, 8), u.stride, (mask & 32) ? &residual[256] : nullptr, 8);
      PredictBlock(ref[2], v.stride, 8, 8, cx, cyv, ev.at(8, 8), v.stride, (mask & 16) ? &residual[320] : nullptr, 8);
      // Whole planes are compared, so any write outside the macroblock also fails.
      ASSERT_EQ(ey.bytes, cy.bytes) << vx << "," << vy << " mask " << mask;
      ASSERT_EQ(eu.bytes, cu.bytes) << vx << "," << vy << " mask " << mask;
      ASSERT_EQ(ev.bytes, cv.bytes) << vx << "," << vy << " mask " << mask;
    }
  }
}

TEST(MotionCompTest, MacroblocksAreCopiedOrPredictedWithTheirVectors) {
  Plane y(32, 32), u(16, 16), v(16, 16), cy(32, 32), cu(16, 16), cv(16, 16);
  std::mt19937 gen(3);
  for (Plane* p : {&y, &u, &v})
    for (auto& b : p->bytes) b = static_cast<unsigned char>(gen());
  unsigned char* ref[3] = {y.at(0, 0), u.at(0, 0), v.at(0, 0)};
  // A skipped macroblock copies the 16 x 16 luma area and both 8 x 8 chroma areas from the same
  // position in the reference.
  CopyRefMacroBlock(ref, 16, 16, cy.at(16, 16), cu.at(8, 8), cv.at(8, 8), y.stride, u.stride);
  for (int r = 0; r < 16; ++r) EXPECT_EQ(0, memcmp(cy.at(16, 16 + r), y.at(16, 16 + r), 16));
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(0, memcmp(cu.at(8, 8 + r), u.at(8, 8 + r), 8));
    EXPECT_EQ(0, memcmp(cv.at(8, 8 + r), v.at(8, 8 + r), 8));
  }
  EXPECT_EQ(0, *cy.at(15, 16));  // nothing outside the macroblock

  // A four-vector macroblock: each luma block with its own vector, chroma from the sum.
  short types[1] = {2};
  // Block 0 uses (2, 0) and block 3 uses (1, 3). The mask 8 | 32 adds a residual only to luma
  // block 0 and to U. The chroma sums are 2 - 4 + 6 + 1 = 5 and 0 + 2 - 2 + 3 = 3.
  macroblockvec_t vectors[1] = {{{2, -4, 6, 1}, {0, 2, -2, 3}}};
  std::vector<int16_t> residual(384, 3);
  MotionCompensation(0, 0, 0, types, vectors, ref, cy.at(0, 0), cu.at(0, 0), cv.at(0, 0), residual.data(), y.stride,
                     u.stride, 8 | 32);
  unsigned char expect[64];
  PredictBlock(ref[0], y.stride, 0, 0, 2, 0, expect, 8, residual.data(), 16);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(0, memcmp(cy.at(0, r), expect + 8 * r, 8));
  PredictBlock(ref[0], y.stride, 8, 8, 1, 3, expect, 8, nullptr, 0);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(0, memcmp(cy.at(8, 8 + r), expect + 8 * r, 8));
  // Every residual value is 3, so passing the start of the array for U gives the same values as
  // the U offset would.
  PredictBlock(ref[1], u.stride, 0, 0, ChromaFromLumaSum(5), ChromaFromLumaSum(3), expect, 8, residual.data(), 8);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(0, memcmp(cu.at(0, r), expect + 8 * r, 8));

  // With type 3 the call answers 44 instead of the 0 that the one-vector types give above.
  types[0] = 3;
  EXPECT_EQ(44, MotionCompensation(0, 0, 0, types, vectors, ref, cy.at(0, 0), cu.at(0, 0), cv.at(0, 0), residual.data(),
                                   y.stride, u.stride, 0));
}

}  // namespace
