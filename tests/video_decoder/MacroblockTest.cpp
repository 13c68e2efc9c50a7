// The macroblock layer on hand-made pictures: DC fills, stuffing, skipped macroblocks, disposable
// and empty pictures, vector wrapping, DQUANT limits, escape forms, abandoned blocks, truncation.
#include <gtest/gtest.h>

#include <array>

#include <velvik/Decompress.h>
#include "CodeTables.h"
#include "DecompressContext.h"
#include "H263Decoder.h"
#include "Macroblock.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

struct Coef {
  int last, run, level;
};
enum Escape { kTableCode, kEscapeShort, kEscapeLong, kEscapeVersion0 };

void PutCoef(BitWriter& w, const Coef& c, Escape escape = kTableCode) {
  if (escape == kTableCode) {
    const int first = c.last ? kTcoefFirstLast : 0, end = c.last ? 102 : kTcoefFirstLast;
    for (int v = first; v < end; ++v) {
      if (kTcoefRun[v] == c.run && kTcoefLevel[v] == std::abs(c.level)) {
        w.PutCode(kTcoefCodes, v);
        w.Put(c.level < 0, 1);
        return;
      }
    }
  }
  w.PutCode(kTcoefCodes, kTcoefEscape);
  if (escape == kEscapeVersion0) {
    w.Put(c.last, 1);
    w.Put(c.run, 6);
    w.Put(c.level & 0xFF, 8);
  } else if (escape == kEscapeLong) {
    w.Put(1, 1);
    w.Put(c.last, 1);
    w.Put(c.run, 6);
    w.Put(c.level & 0x7FF, 11);
  } else {
    w.Put(0, 1);
    w.Put(c.last, 1);
    w.Put(c.run, 6);
    w.Put(c.level & 0x7F, 7);
  }
}

struct Block {
  int dc = 0;               // intra blocks only
  std::vector<Coef> coefs;  // coded when not empty
  Escape escape = kTableCode;
};

void PutBlock(BitWriter& w, const Block& b, bool intra) {
  if (intra) w.Put(b.dc, 8);
  for (const Coef& c : b.coefs) PutCoef(w, c, b.escape);
}

int CodedMask(const std::array<Block, 6>& blocks) {
  int mask = 0;
  for (int i = 0; i < 6; ++i) mask = mask << 1 | !blocks[i].coefs.empty();
  return mask;  // Y0 Y1 Y2 Y3 U V, most significant first
}

// An intra macroblock of an I picture (dquant: -1 none, else the 2-bit code).
void PutIntraMb(BitWriter& w, const std::array<Block, 6>& blocks, int dquant = -1, int stuffing = 0) {
  for (int i = 0; i < stuffing; ++i) w.PutCode(kMcbpcIntraCodes, kMcbpcIntraStuffing);
  const int mask = CodedMask(blocks);
  w.PutCode(kMcbpcIntraCodes, (dquant >= 0 ? 4 : 0) + (mask & 3));
  w.PutCode(kCbpyCodes, mask >> 2);
  if (dquant >= 0) w.Put(dquant, 2);
  for (const Block& b : blocks) PutBlock(w, b, true);
}

// A coded macroblock of a P picture: type 0 to 4, vectors for types 0 to 2.
void PutInterMb(BitWriter& w, int type, const std::array<Block, 6>& blocks,
                const std::vector<std::pair<int, int>>& mvd = {}, int dquant = 0, int stuffing = 0) {
  for (int i = 0; i < stuffing; ++i) {
    w.Put(0, 1);
    w.PutCode(kMcbpcInterCodes, kMcbpcInterStuffing);
  }
  w.Put(0, 1);
  const int mask = CodedMask(blocks);
  w.PutCode(kMcbpcInterCodes, type * 4 + (mask & 3));
  w.PutCode(kCbpyCodes, type >= 3 ? mask >> 2 : 15 - (mask >> 2));
  if (type == 1 || type == 4) w.Put(dquant, 2);
  for (auto [x, y] : mvd) {
    w.PutCode(kMvdCodes, x);
    w.PutCode(kMvdCodes, y);
  }
  for (const Block& b : blocks) PutBlock(w, b, type >= 3);
}

std::array<Block, 6> DcBlocks(std::array<int, 6> dc) {
  std::array<Block, 6> b;
  for (int i = 0; i < 6; ++i) b[i].dc = dc[i];
  return b;
}

// The 32x16 intra picture of two macroblocks that several tests start from.
BitWriter TwoMacroblockPicture() {
  BitWriter w;
  PutHeader(w, SizedHeader(0, 32, 16));
  PutIntraMb(w, DcBlocks({1, 2, 3, 4, 5, 6}));
  PutIntraMb(w, DcBlocks({7, 8, 9, 10, 11, 12}));
  return w;
}

// A picture decoder opened for one size, fed pictures through the frame-level interface.
struct Pictures {
  CountingAllocator allocator;
  void* context;
  Pictures(int width, int height) : context(DecompressOpen(width, height, &allocator)) {}
  ~Pictures() {
    DecompressClose(context);
    EXPECT_EQ(0u, allocator.Live());
  }
  DecompressContext_t* c() const { return static_cast<DecompressContext_t*>(context); }
  DecodeInstance_t* state() const { return static_cast<DecodeInstance_t*>(c()->mpDecoder); }
  int Decode(const BitWriter& w) {
    std::vector<unsigned char> bytes = w.Bytes();
    return DecompressFrame(context, bytes.data(), bytes.size(), nullptr);
  }
  int Pixel(int plane, int x, int y) const {
    const int stride = plane == 0 ? c()->mLumaStride : c()->mChromaStride;
    return c()->mpPlanes[plane][y * stride + x];
  }
  // The picture area of the three planes, for comparisons.
  std::vector<int> Snapshot(int width, int height) const {
    std::vector<int> out;
    for (int p = 0; p < 3; ++p) {
      const int w = p ? (width + 1) / 2 : width, h = p ? (height + 1) / 2 : height;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(Pixel(p, x, y));
    }
    return out;
  }
};

TEST(MacroblockTest, IntraBlocksWithoutCoefficientsAreFilledWithTheirDcValue) {
  for (auto [w, h] : {std::pair<int, int>{16, 16}, {8, 8}}) {
    Pictures pics(w, h);
    BitWriter pic;
    PutHeader(pic, SizedHeader(0, w, h));
    PutIntraMb(pic, DcBlocks({10, 20, 30, 40, 255, 60}), -1, 2);
    ASSERT_EQ(0, pics.Decode(pic));
    EXPECT_EQ(10, pics.Pixel(0, 0, 0));
    EXPECT_EQ(20, pics.Pixel(0, 15, 0));
    EXPECT_EQ(30, pics.Pixel(0, 0, 15));
    EXPECT_EQ(40, pics.Pixel(0, 15, 15));
    EXPECT_EQ(128, pics.Pixel(1, 7, 7));  // INTRADC 255 stands for 128
    EXPECT_EQ(60, pics.Pixel(2, 0, 7));
  }
}

TEST(MacroblockTest, SkippedDisposableAndEmptyPictures) {
  Pictures pics(32, 16);
  ASSERT_EQ(0, pics.Decode(TwoMacroblockPicture()));
  const std::vector<int> a = pics.Snapshot(32, 16);

  BitWriter skipAll;
  PutHeader(skipAll, SizedHeader(1, 32, 16));
  skipAll.Put(0b11, 2);
  ASSERT_EQ(0, pics.Decode(skipAll));
  EXPECT_EQ(a, pics.Snapshot(32, 16));

  // A disposable picture is decoded and handed out, but the next one predicts from before it.
  BitWriter disposable;
  PutHeader(disposable, SizedHeader(2, 32, 16));
  disposable.Put(1, 1);
  PutInterMb(disposable, 3, DcBlocks({90, 90, 90, 90, 90, 90}), {}, 0, 1);
  ASSERT_EQ(0, pics.Decode(disposable));
  EXPECT_EQ(90, pics.Pixel(0, 16, 0));
  EXPECT_EQ(1, pics.Pixel(0, 0, 0));
  ASSERT_EQ(0, pics.Decode(skipAll));
  EXPECT_EQ(a, pics.Snapshot(32, 16));

  // Type 3 decodes nothing: it hands out the current buffer as it stands and swaps.
  unsigned char* shown = pics.c()->mpPlanes[0];
  BitWriter empty;
  PutHeader(empty, SizedHeader(3, 32, 16));
  ASSERT_EQ(0, pics.Decode(empty));
  EXPECT_NE(shown, pics.c()->mpPlanes[0]);
  const std::vector<int> before = pics.Snapshot(32, 16);
  ASSERT_EQ(0, pics.Decode(skipAll));
  EXPECT_EQ(before, pics.Snapshot(32, 16));
}

TEST(MacroblockTest, VectorsWrapIntoTheirRange) {
  const struct {
    int first, second, expectFirst, expectSecond;
  } cases[] = {{31, 1, 31, -32}, {-32, -1, -32, 31}, {-20, 5, -20, -15}};
  for (const auto& c : cases) {
    Pictures pics(32, 16);
    BitWriter pic;
    PutHeader(pic, SizedHeader(1, 32, 16));
    PutInterMb(pic, 0, {}, {{c.first, 0}});
    PutInterMb(pic, 0, {}, {{c.second, c.second}});  // predicted from the left one (first row)
    ASSERT_EQ(0, pics.Decode(pic));
    EXPECT_EQ(c.expectFirst, pics.state()->mpVectors[0].mX[0]);
    EXPECT_EQ(c.expectSecond, pics.state()->mpVectors[1].mX[0]);
    EXPECT_EQ(c.second, pics.state()->mpVectors[1].mY[0]);
  }
}

// Below the first row the predictor is the median of left, above and above-right; four-vector
// macroblocks predict each block from its own neighbours.
TEST(MacroblockTest, VectorPredictionBelowTheFirstRow) {
  Pictures pics(48, 32);
  BitWriter pic;
  PutHeader(pic, SizedHeader(1, 48, 32));
  PutInterMb(pic, 0, {}, {{4, 0}});
  PutInterMb(pic, 0, {}, {{6, 2}});  // predicted 4: vector (10, 2)
  pic.Put(1, 1);                     // skipped: contributes (0, 0)
  PutInterMb(pic, 2, {}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  pic.Put(0b11, 2);
  ASSERT_EQ(0, pics.Decode(pic));
  const macroblockvec_t* v = pics.state()->mpVectors;
  EXPECT_EQ(10, v[1].mX[0]);
  // Row 1, column 0: TL from left (0,0) outside, above MB0 (4,0), above-right MB1 (10,2).
  EXPECT_EQ(4 + 1, v[3].mX[0]);
  EXPECT_EQ(0 + 1, v[3].mY[0]);
  // TR: left = own TL (5,1), above = MB0 (4,0), above-right = MB1 (10,2): median (5,1).
  EXPECT_EQ(5 + 2, v[3].mX[1]);
  EXPECT_EQ(1 + 2, v[3].mY[1]);
  // BL: left outside (0,0), own TL (5,1), own TR (7,3): median (5,1).
  EXPECT_EQ(5 + 3, v[3].mX[2]);
  // BR: own BL (8,4), TL (5,1), TR (7,3): median (7,3).
  EXPECT_EQ(7 + 4, v[3].mX[3]);
  EXPECT_EQ(3 + 4, v[3].mY[3]);
}

// DQUANT keeps QUANT within 1..31: a step past a limit decodes like the limit itself.
TEST(MacroblockTest, DquantIsClampedToTheQuantizerRange) {
  std::array<Block, 6> blocks = DcBlocks({100, 100, 100, 100, 100, 100});
  blocks[0].coefs = {{1, 0, 3}};
  const struct {
    int headerQuant, dquant, plainQuant;
  } cases[] = {{31, 3, 31}, {30, 3, 31}, {1, 1, 1}, {2, 1, 1}, {10, 0, 9}};
  for (const auto& c : cases) {
    Pictures with(16, 16), without(16, 16);
    BitWriter a, b;
    PutHeader(a, SizedHeader(0, 16, 16, c.headerQuant));
    PutIntraMb(a, blocks, c.dquant);
    PutHeader(b, SizedHeader(0, 16, 16, c.plainQuant));
    PutIntraMb(b, blocks);
    ASSERT_EQ(0, with.Decode(a));
    ASSERT_EQ(0, without.Decode(b));
    EXPECT_EQ(without.Snapshot(16, 16), with.Snapshot(16, 16)) << c.headerQuant << " " << c.dquant;
  }
}

TEST(MacroblockTest, Dequantisation) {
  EXPECT_EQ(11, Dequantise(1, 4));
  EXPECT_EQ(15, Dequantise(1, 5));
  EXPECT_EQ(-15, Dequantise(-1, 5));
  EXPECT_EQ(-2048, Dequantise(-1000, 31));
  EXPECT_EQ(2047, Dequantise(1000, 31));
  EXPECT_EQ(0, Dequantise(0, 31));
}

// Every escape form of LEVEL -1 (and -64/63 at the short form's limits) decodes like the table.
TEST(MacroblockTest, EscapeFormsDecodeLikeTableCodes) {
  auto decode = [](int version, Escape escape, Coef coef) {
    Pictures pics(16, 16);
    std::array<Block, 6> blocks = DcBlocks({60, 70, 80, 90, 100, 110});
    blocks[1].coefs = {{0, 2, 2}, coef};
    blocks[1].escape = escape;
    BitWriter w;
    PutHeader(w, SizedHeader(0, 16, 16, 3, version));
    PutIntraMb(w, blocks);
    EXPECT_EQ(0, pics.Decode(w));
    return pics.Snapshot(16, 16);
  };
  const std::vector<int> table = decode(1, kTableCode, {1, 5, -1});
  EXPECT_EQ(table, decode(1, kEscapeShort, {1, 5, -1}));
  EXPECT_EQ(table, decode(1, kEscapeLong, {1, 5, -1}));  // eleven LEVEL bits all set
  EXPECT_EQ(table, decode(0, kEscapeVersion0, {1, 5, -1}));
  EXPECT_EQ(decode(1, kEscapeShort, {1, 3, -64}), decode(1, kEscapeLong, {1, 3, -64}));
  EXPECT_EQ(decode(1, kEscapeShort, {1, 3, 63}), decode(0, kEscapeVersion0, {1, 3, 63}));
  EXPECT_NE(table, decode(1, kEscapeLong, {1, 5, 1}));
}

// A run past position 63 abandons the block: no transform, no error, the bytes stay.
TEST(MacroblockTest, ARunPastTheLastPositionAbandonsTheBlock) {
  Pictures pics(16, 16);
  std::array<Block, 6> blocks = DcBlocks({50, 50, 50, 50, 50, 50});
  blocks[3].coefs = {{1, 63, 1}};
  BitWriter w;
  PutHeader(w, SizedHeader(0, 16, 16));
  PutIntraMb(w, blocks);
  ASSERT_EQ(0, pics.Decode(w));
  EXPECT_EQ(50, pics.Pixel(0, 0, 0));
  EXPECT_EQ(0, pics.Pixel(0, 8, 8));  // what no picture wrote reads as zero
}

// A picture that runs out of data fails with 4 and changes neither the shown picture nor the
// reference of the next one.
TEST(MacroblockTest, ATruncatedPictureKeepsThePreviousOne) {
  Pictures pics(32, 16);
  ASSERT_EQ(0, pics.Decode(TwoMacroblockPicture()));
  const std::vector<int> a = pics.Snapshot(32, 16);
  unsigned char* shown = pics.c()->mpPlanes[0];

  BitWriter cut;
  PutHeader(cut, SizedHeader(1, 32, 16));
  PutInterMb(cut, 3, DcBlocks({200, 200, 200, 200, 200, 200}));
  std::vector<unsigned char> bytes = cut.Bytes();
  bytes.resize(bytes.size() - 2);
  EXPECT_EQ(4, DecompressFrame(pics.context, bytes.data(), bytes.size(), nullptr));
  EXPECT_EQ(shown, pics.c()->mpPlanes[0]);
  EXPECT_EQ(a, pics.Snapshot(32, 16));
  BitWriter badCode;  // a CBPY that is no code
  PutHeader(badCode, SizedHeader(1, 32, 16));
  badCode.Put(0, 1);
  badCode.PutCode(kMcbpcInterCodes, 12);
  badCode.Put(0, 8);
  EXPECT_EQ(12, pics.Decode(badCode));

  BitWriter skipAll;
  PutHeader(skipAll, SizedHeader(1, 32, 16));
  skipAll.Put(0b11, 2);
  ASSERT_EQ(0, pics.Decode(skipAll));
  EXPECT_EQ(a, pics.Snapshot(32, 16));
}

// Planes are not cleared when allocated, yet what no picture wrote reads as zero: the padded area
// an empty first picture hands out, and the reference an inter first picture predicts from.
TEST(MacroblockTest, UnwrittenPlanesReadAsZeroAndOversizedPicturesAreRefused) {
  {
    Pictures pics(24, 8);
    const std::vector<int> zeros(32 * 16 + 2 * 16 * 8, 0);
    BitWriter empty;
    PutHeader(empty, SizedHeader(3, 24, 8));
    ASSERT_EQ(0, pics.Decode(empty));
    EXPECT_EQ(zeros, pics.Snapshot(32, 16));
    BitWriter skipAll;
    PutHeader(skipAll, SizedHeader(1, 24, 8));
    skipAll.Put(0b11, 2);
    ASSERT_EQ(0, pics.Decode(skipAll));
    EXPECT_EQ(zeros, pics.Snapshot(32, 16));
    ASSERT_EQ(0, pics.Decode(skipAll));
    EXPECT_EQ(zeros, pics.Snapshot(32, 16));
  }
  CountingAllocator allocator;
  void* state = nullptr;
  EXPECT_EQ(1, H263DecompressOpen(&state, 65535, 65535, &allocator));
  EXPECT_EQ(nullptr, state);
  EXPECT_EQ(1, H263DecompressOpen(&state, kMaxPictureSide + 1, 16, &allocator));
  EXPECT_EQ(1, H263DecompressOpen(&state, 16, kMaxPictureSide + 1, &allocator));
  EXPECT_EQ(1, H263DecompressOpen(&state, -16, 16, &allocator));
  EXPECT_EQ(0u, allocator.Live());
}

}  // namespace
