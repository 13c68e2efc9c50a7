// The inverse transform: against libjpeg-turbo's islow IDCT (the same flow graph) where that
// oracle is exact, against the plain formula elsewhere, and the shortcut forms against the full.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <cstdio>

#include <random>
#include <vector>

#include "Idct.h"

namespace {

// The transform written out plainly in 64-bit arithmetic, without zero tests; results unclamped.
void ReferenceIdct(const int32_t* in, int64_t* out) {
  // One 8-point pass: an even part from inputs 0, 2, 4, 6 and an odd part from 1, 3, 5, 7, joined
  // in mirrored sums and differences, each shifted right after the bias is added.
  auto butterfly = [](const int64_t* d, int64_t bias, int shift, int64_t* o) {
    int64_t z1 = (d[2] + d[6]) * 4433, t2 = z1 - d[6] * 15137, t3 = z1 + d[2] * 6270;
    int64_t t0 = (d[0] + d[4]) * 8192 + bias, t1 = (d[0] - d[4]) * 8192 + bias;
    int64_t e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
    int64_t z5 = (d[7] + d[3] + d[5] + d[1]) * 9633;
    int64_t z3 = z5 - (d[7] + d[3]) * 16069, z4 = z5 - (d[5] + d[1]) * 3196;
    int64_t y1 = -(d[7] + d[1]) * 7373, z2 = -(d[5] + d[3]) * 20995;
    int64_t o0 = d[7] * 2446 + y1 + z3, o1 = d[5] * 16819 + z2 + z4;
    int64_t o2 = d[3] * 25172 + z2 + z3, o3 = d[1] * 12299 + y1 + z4;
    int64_t r[8] = {e10 + o3, e11 + o2, e12 + o1, e13 + o0, e13 - o0, e12 - o1, e11 - o2, e10 - o3};
    for (int i = 0; i < 8; ++i) o[i] = r[i] >> shift;
  };
  // Columns first with bias 1024 and shift 11, then rows with bias 131072 and shift 18; each bias
  // is half the divisor, so results round half up. A lone DC of 8: columns give (8*8192+1024)>>11
  // = 32, rows (32*8192+131072)>>18 = 1, as KnownValues expects; -8 gives -32, then -1.
  int64_t mid[64];
  for (int c = 0; c < 8; ++c) {
    int64_t d[8], o[8];
    for (int r = 0; r < 8; ++r) d[r] = in[8 * r + c];
    butterfly(d, 1024, 11, o);
    for (int r = 0; r < 8; ++r) mid[8 * r + c] = o[r];
  }
  for (int r = 0; r < 8; ++r) butterfly(&mid[8 * r], 131072, 18, &out[8 * r]);
}

// Walks the first positions entries of kZigZag, giving each a value in -limit..limit with a chance
// of density percent; all other coefficients stay zero.
std::vector<int32_t> RandomBlock(std::mt19937& gen, int positions, int limit, int density) {
  std::vector<int32_t> b(64, 0);
  std::uniform_int_distribution<int> value(-limit, limit), chance(0, 99);
  for (int p = 0; p < positions; ++p)
    if (chance(gen) < density) b[kZigZag[p]] = value(gen);
  return b;
}

TEST(TransformTest, KnownValues) {
  // Only the first element is set, so the block is a lone DC; the last argument is the output
  // stride.
  int32_t block[64] = {8};
  int16_t res[64];
  InvDctFixedPoint(block, res, 8);
  for (int16_t v : res) EXPECT_EQ(1, v);
  int32_t negative[64] = {-8};
  InvDctFixedPoint(negative, res, 8);
  for (int16_t v : res) EXPECT_EQ(-1, v);
  // Intra DC 1024 gives (1024*8192+1024)>>11 = 4096, then (4096*8192+131072)>>18 = 128; DC 2032
  // gives 254 the same way, and DC 0 gives 0.
  for (auto [dc, pixel] : {std::pair<int, int>{2032, 254}, {1024, 128}, {0, 0}}) {
    int32_t intra[64] = {dc};
    unsigned char px[64];
    InvDctFixedPointIntra(intra, px, 8);
    for (unsigned char v : px) EXPECT_EQ(pixel, v);
  }
}

// The full form against the plain formula over the whole coefficient range, clamping included.
TEST(TransformTest, FullFormsFollowTheFormulaUpToTheCoefficientLimits) {
  std::mt19937 gen(31);
  for (int i = 0; i < 20000; ++i) {
    // Alternates dense blocks (every position set) with sparse ones (20% of positions).
    std::vector<int32_t> b = RandomBlock(gen, 64, 2048, i % 2 ? 100 : 20);
    // Every thousandth block is all 2047 or all -2048, alternating, to reach the coefficient
    // limits.
    if (i % 1000 == 0) std::fill(b.begin(), b.end(), (i / 1000) % 2 ? 2047 : -2048);
    int64_t expect[64];
    ReferenceIdct(b.data(), expect);
    // Each form gets its own copy of the block.
    std::vector<int32_t> work = b;
    int16_t res[64];
    InvDctFixedPoint(work.data(), res, 8);
    work = b;
    unsigned char px[64];
    InvDctFixedPointIntra(work.data(), px, 8);
    // The decoder's 16-bit blocks, whose column results may leave 16 bits at the limits.
    const std::vector<int16_t> narrow(b.begin(), b.end());
    int16_t res16[64];
    unsigned char px16[64];
    InvDctResidual(narrow.data(), res16, 8);
    InvDctPixels(narrow.data(), px16, 8);
    for (int k = 0; k < 64; ++k) {
      ASSERT_EQ(expect[k], res[k]) << "block " << i << " value " << k;
      // The intra form must equal the formula clamped to 0..255.
      ASSERT_EQ(std::min<int64_t>(255, std::max<int64_t>(0, expect[k])), px[k]);
      ASSERT_EQ(res[k], res16[k]) << "16-bit block " << i << " value " << k;
      ASSERT_EQ(px[k], px16[k]) << "16-bit block " << i << " value " << k;
    }
  }
}

TEST(TransformTest, ShortcutFormsEqualTheFullForm) {
  std::mt19937 gen(32);
  for (int i = 0; i < 20000; ++i) {
    // A quarter of the blocks hold only a DC; the rest fill from the first nine zigzag positions.
    const bool dcOnly = i % 4 == 0;
    std::vector<int32_t> b = RandomBlock(gen, dcOnly ? 1 : 9, 2048, 60);
    std::vector<int32_t> work = b;
    int16_t full[128], fast[128];
    // Outputs use stride 16 in 128-entry arrays; only the first eight values of each of the eight
    // rows are compared.
    InvDctFixedPoint(work.data(), full, 16);
    work = b;
    if (dcOnly) {
      InvDct1FixedPoint(work.data(), fast, 16);
      int16_t dc[128];
      // The DC residual form takes the coefficient alone, not a block.
      InvDctDcResidual(b[0], dc, 16);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(full[16 * r + c], dc[16 * r + c]) << "block " << i;
    } else {
      InvDct10FixedPoint(work.data(), fast, 16);
      // The decoder's corner form takes the first ten positions, all within the top-left 4 x 4;
      // some blocks sit at the coefficient limits, where column results leave 16 bits.
      std::vector<int32_t> corner = RandomBlock(gen, 10, 2048, 60);
      // Every hundredth block sets all ten corner positions to 2047 or -2048, alternating.
      if (i % 100 == 1)
        for (int k = 0; k < 10; ++k) corner[kZigZag[k]] = (i / 100) % 2 ? 2047 : -2048;
      const std::vector<int16_t> narrow(corner.begin(), corner.end());
      int16_t expect[128], got[128];
      InvDctFixedPoint(corner.data(), expect, 16);
      InvDctResidualCorner(narrow.data(), got, 16);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(expect[16 * r + c], got[16 * r + c]) << "corner block " << i;
    }
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) ASSERT_EQ(full[16 * r + c], fast[16 * r + c]) << "block " << i;
  }
}

// libjpeg-turbo's islow IDCT decodes a JPEG whose quantization table is all ones; its output
// equals the intra form exactly while every unclamped result lies in -384..639 (outside, its
// range-limit table wraps) and the coefficients lie within +-1023.
TEST(TransformTest, IntraFormMatchesLibjpegIslowOnRandomBlocks) {
  // 64x64 blocks make a 512x512 grayscale image.
  const int kBlocksAcross = 64, kBlocksDown = 64;
  std::mt19937 gen(33);
  std::vector<std::vector<int32_t>> blocks;
  while (blocks.size() < kBlocksAcross * kBlocksDown) {
    std::vector<int32_t> b = RandomBlock(gen, 64, 1023, blocks.size() % 3 ? 15 : 60);
    // DCs are multiples of 8 from 0 to 2032, which the transform alone maps to 0..254.
    b[0] = std::uniform_int_distribution<int>(0, 254)(gen) * 8;
    // Halve the AC terms until every unclamped result is in the oracle's range.
    for (;;) {
      int64_t check[64];
      ReferenceIdct(b.data(), check);
      bool inRange = true;
      for (int64_t v : check) inRange &= v >= -384 && v <= 639;
      if (inRange) break;
      // Integer halving truncates toward zero, so at worst only the DC remains, whose result lies
      // within 0..254, and the loop ends.
      for (int k = 1; k < 64; ++k) b[k] /= 2;
    }
    blocks.push_back(b);
  }

  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  jpeg_mem_dest(&cinfo, &jpeg, &jpegSize);
  cinfo.image_width = 8 * kBlocksAcross;
  cinfo.image_height = 8 * kBlocksDown;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  unsigned int ones[64];
  std::fill(ones, ones + 64, 1u);
  // Scale 100 keeps every entry at one, so stored coefficients reach the IDCT unscaled; TRUE holds
  // the table to baseline limits.
  jpeg_add_quant_table(&cinfo, 0, ones, 100, TRUE);
  cinfo.comp_info[0].quant_tbl_no = 0;
  // Huffman tables are built from the coefficients actually written.
  cinfo.optimize_coding = TRUE;
  jvirt_barray_ptr arrays[1];
  // A block array zeroed on creation, filled directly and written with jpeg_write_coefficients, so
  // no forward transform or quantization touches the blocks.
  arrays[0] = (*cinfo.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE,
                                                kBlocksAcross, kBlocksDown, 1);
  jpeg_write_coefficients(&cinfo, arrays);
  for (int by = 0; by < kBlocksDown; ++by) {
    JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&cinfo), arrays[0], by, 1, TRUE);
    for (int bx = 0; bx < kBlocksAcross; ++bx) {
      const std::vector<int32_t>& b = blocks[by * kBlocksAcross + bx];
      for (int k = 0; k < 64; ++k) row[0][bx][k] = static_cast<JCOEF>(b[k]);
      // The decoder adds 128 to every sample after its IDCT; in this transform's scale that is a
      // DC of 1024, as KnownValues shows.
      row[0][bx][0] = static_cast<JCOEF>(b[0] - 1024);  // undo JPEG's level shift
    }
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);

  jpeg_decompress_struct dinfo;
  dinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&dinfo);
  jpeg_mem_src(&dinfo, jpeg, jpegSize);
  ASSERT_EQ(JPEG_HEADER_OK, jpeg_read_header(&dinfo, TRUE));
  // Set after the header is read and before decompression starts, so the islow IDCT is the one
  // used.
  dinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&dinfo);
  std::vector<unsigned char> image(dinfo.output_width * dinfo.output_height);
  while (dinfo.output_scanline < dinfo.output_height) {
    // Each scanline lands in its own row of the 512-wide image.
    JSAMPROW line = &image[dinfo.output_scanline * dinfo.output_width];
    jpeg_read_scanlines(&dinfo, &line, 1);
  }
  jpeg_finish_decompress(&dinfo);
  jpeg_destroy_decompress(&dinfo);
  free(jpeg);

  long differences = 0;
  for (int by = 0; by < kBlocksDown; ++by) {
    for (int bx = 0; bx < kBlocksAcross; ++bx) {
      std::vector<int32_t> work = blocks[by * kBlocksAcross + bx];
      unsigned char px[64];
      InvDctFixedPointIntra(work.data(), px, 8);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          differences += px[8 * r + c] != image[(8 * by + r) * 8 * kBlocksAcross + 8 * bx + c];
    }
  }
  // A single differing sample fails the test.
  EXPECT_EQ(0, differences);
}

}  // namespace
