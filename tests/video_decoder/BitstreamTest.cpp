// The bit reader, the code tables and their decode tables, the picture header and the header
// probe (against ffmpeg's view of every fixture tag).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <velvik/Decompress.h>
#include "BitReader.h"
#include "CodeTables.h"
#include "CompactCodes.h"
#include "H263Decoder.h"
#include "HuffTable.h"
#include "Idct.h"
#include "Macroblock.h"
#include "PictureHeader.h"
#include "VelvikSupport.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

struct State {
  CountingAllocator allocator;
  DecodeInstance_t* d = nullptr;
  State() {
    void* p = nullptr;
    EXPECT_EQ(0, H263DecompressOpen(&p, 16, 16, &allocator));
    d = static_cast<DecodeInstance_t*>(p);
  }
  ~State() {
    H263DecompressClose(d);
    EXPECT_EQ(0u, allocator.Live());
  }
  void* Table(int t) const { return d->mpSupport->mpDecodeTables[t]; }
};

// Data copied to the very end of a heap block, so that a read past it trips AddressSanitizer.
struct TightBuffer {
  std::unique_ptr<unsigned char[]> bytes;
  int size;
  explicit TightBuffer(const std::vector<unsigned char>& v)
      : bytes(new unsigned char[v.empty() ? 1 : v.size()]), size(static_cast<int>(v.size())) {
    std::copy(v.begin(), v.end(), bytes.get());
  }
};

TEST(BitReaderTest, ReadsMostSignificantBitFirstUpToTheLastBitOfTheBuffer) {
  CountingAllocator allocator;
  fifo_t* f = nullptr;
  ASSERT_EQ(0, OpenFifo(&allocator, &f));
  TightBuffer data({0xA5, 0x0F, 0xC3});
  SetFifoBuffer(f, data.bytes.get(), data.size, 24, 0);
  EXPECT_EQ(0x5u, FifoGetBits(f, 3));
  EXPECT_EQ(0x050FC3u & 0x1FFFFF, FifoGetBits(f, 21));  // ends exactly at the last bit
  EXPECT_EQ(0, GetLastFifoError(f));
  EXPECT_EQ(0u, FifoGetBits(f, 1));  // nothing left
  EXPECT_EQ(24u, f->mPos);
  EXPECT_EQ(4, GetLastFifoError(f));
  EXPECT_EQ(0, GetLastFifoError(f));  // collecting clears it

  // A 25-bit read starting in the last byte, and one that does not fit.
  SetFifoBuffer(f, data.bytes.get(), data.size, 24, 20);
  EXPECT_EQ(0x3u, FifoGetBits(f, 4));
  SetFifoBuffer(f, data.bytes.get(), data.size, 24, 1);
  EXPECT_EQ(0u, FifoGetBits(f, 25));
  EXPECT_EQ(1u, f->mPos);
  f->mError = 12;
  SetFifoBuffer(f, data.bytes.get(), data.size, 1000, 0);  // an end past the data is cut back
  EXPECT_EQ(0, GetLastFifoError(f));
  EXPECT_EQ(24u, f->mEnd);
  CloseFifo(f);
  CloseFifo(nullptr);
  EXPECT_EQ(0u, allocator.Live());
}

// Every code of every table decodes to its value, also as the very last bits of the data; one
// bit less gives error 4 with the position unmoved.
TEST(CodeTableTest, EveryCodeDecodesToItsValueAndACutCodeIsOutOfData) {
  State s;
  const int16_t* tables[] = {kMcbpcIntraCodes, kMcbpcInterCodes, kCbpyCodes, kMvdCodes, kTcoefCodes};
  for (int t = 0; t < 5; ++t) {
    const int16_t* codes = tables[t];
    for (int i = 0; i < codes[0]; ++i) {
      const int length = codes[2 + 2 * i];
      BitWriter w;
      w.Put(0x5, 3);  // an offset that is not a byte boundary
      w.PutCode(codes, i + codes[1]);
      std::vector<unsigned char> bytes = w.Bytes();
      TightBuffer data(bytes);
      SetFifoBuffer(s.d->mpFifo, data.bytes.get(), data.size, 3 + length, 3);
      EXPECT_EQ(i + codes[1], FifoDecode(s.d->mpFifo, s.Table(t))) << "table " << t << " code " << i;
      EXPECT_EQ(static_cast<uint32_t>(3 + length), s.d->mpFifo->mPos);
      EXPECT_EQ(0, GetLastFifoError(s.d->mpFifo));

      SetFifoBuffer(s.d->mpFifo, data.bytes.get(), data.size, 3 + length - 1, 3);
      EXPECT_EQ(kNoCode, FifoDecode(s.d->mpFifo, s.Table(t)));
      EXPECT_EQ(3u, s.d->mpFifo->mPos);
      EXPECT_EQ(4, GetLastFifoError(s.d->mpFifo)) << "table " << t << " code " << i;
    }
  }
}

TEST(CodeTableTest, APatternThatIsNoCodeIsError12) {
  State s;
  const struct {
    int table;
    std::vector<unsigned char> bits;
  } cases[] = {
      {kTableMcbpcIntra, {0x00, 0x00}},  // nine zeros
      {kTableCbpy, {0x00, 0x00}},        // 00000x
      {kTableTcoef, {0x00, 0x00}},       // 0000 0000 0
      {kTableMvd, {0x00, 0x00}},
  };
  for (const auto& c : cases) {
    TightBuffer data(c.bits);
    SetFifoBuffer(s.d->mpFifo, data.bytes.get(), data.size, 16, 0);
    EXPECT_EQ(kNoCode, FifoDecode(s.d->mpFifo, s.Table(c.table)));
    EXPECT_EQ(0u, s.d->mpFifo->mPos);
    EXPECT_EQ(12, GetLastFifoError(s.d->mpFifo)) << "table " << c.table;
  }
}

// The compact copies beside the decode trees: the same value, position and error for every
// code and for random patterns (some of which are no code), wherever 16 bits or more remain.
TEST(CodeTableTest, CompactCopiesDecodeLikeTheTrees) {
  State s;
  std::mt19937 gen(4);
  for (int t : {kTableMcbpcIntra, kTableMcbpcInter, kTableCbpy, kTableMvd}) {
    for (int round = 0; round < 3000; ++round) {
      std::vector<unsigned char> bytes(6);
      for (unsigned char& b : bytes) b = static_cast<unsigned char>(gen());
      if (round % 2) bytes[0] = bytes[1] = 0;  // the long codes and the patterns that are none
      TightBuffer data(bytes);
      const unsigned start = gen() % 8;
      SetFifoBuffer(s.d->mpFifo, data.bytes.get(), data.size, 48, start);
      const int tree = FifoDecode(s.d->mpFifo, s.Table(t));
      const uint32_t treePos = s.d->mpFifo->mPos;
      const int treeError = GetLastFifoError(s.d->mpFifo);
      SetFifoBuffer(s.d->mpFifo, data.bytes.get(), data.size, 48, start);
      EXPECT_EQ(tree, FifoDecodeCompact(s.d->mpFifo, CompactCodesOf(t), s.Table(t))) << "table " << t;
      EXPECT_EQ(treePos, s.d->mpFifo->mPos);
      EXPECT_EQ(treeError, GetLastFifoError(s.d->mpFifo));
    }
  }
}

// Blocks of random coefficient codes, escapes of both versions included, read the same far from
// the end of the data (one window serves several codes) and ending at its last bit (the checked
// reads), and give the residuals of their coefficients.
TEST(CodeTableTest, CoefficientCodesReadAlikeFarFromAndAtTheEndOfTheData) {
  State s;
  std::mt19937 gen(8);
  for (int round = 0; round < 2000; ++round) {
    const int version = round % 2, quant = 1 + static_cast<int>(gen() % 31);
    BitWriter w;
    w.Put(0x5, 3);
    std::vector<int32_t> coefficients(64, 0);
    const int count = 1 + static_cast<int>(gen() % 8);
    int pos = 0;
    for (int k = 0; k < count; ++k) {
      const bool last = k == count - 1;
      // Every coefficient stays within the block: the ones after this need a position each.
      const int room = 63 - (count - 1 - k) - pos;
      int run, level;
      if (gen() % 3 == 0) {
        run = static_cast<int>(gen() % std::min(4, room + 1));
        const bool wide = version == 1 && gen() % 2;
        const int bits = version == 0 ? 8 : (wide ? 11 : 7);
        level = static_cast<int>(gen() % (1u << bits)) - (1 << (bits - 1));
        w.PutCode(kTcoefCodes, kTcoefEscape);
        if (version == 1) w.Put(wide, 1);
        w.Put(last, 1);
        w.Put(run, 6);
        w.Put(static_cast<uint32_t>(level) & ((1u << bits) - 1), bits);
      } else {
        int value;
        do value = static_cast<int>(gen() % 58) + (last ? kTcoefFirstLast : 0);
        while (value >= 102 || kTcoefRun[value] > room);
        run = kTcoefRun[value];
        level = gen() % 2 ? -kTcoefLevel[value] : kTcoefLevel[value];
        w.PutCode(kTcoefCodes, value);
        w.Put(level < 0, 1);
      }
      pos += run;
      coefficients[kZigZag[pos]] = Dequantise(level, quant);
      ++pos;
    }
    int16_t expect[64];
    std::vector<int32_t> work = coefficients;
    InvDctFixedPoint(work.data(), expect, 8);
    const uint32_t end = static_cast<uint32_t>(w.BitCount());
    for (uint32_t room : {64u, 0u}) {
      BitWriter padded = w;
      padded.Put(0, 32);
      padded.Put(0, 32);
      TightBuffer data(padded.Bytes());
      SetFifoBuffer(s.d->mpFifo, data.bytes.get(), data.size, end + room, 3);
      int16_t residual[64];
      DecompressInterBlock(s.d, true, s.d->mpFifo, version, quant, residual, 8);
      EXPECT_EQ(end, s.d->mpFifo->mPos) << "round " << round << " room " << room;
      EXPECT_EQ(0, GetLastFifoError(s.d->mpFifo)) << "round " << round << " room " << room;
      for (int k = 0; k < 64; ++k) ASSERT_EQ(expect[k], residual[k]) << "round " << round << " room " << room;
    }
  }
}

TEST(CodeTableTest, RunAndLevelFollowTheTableOrder) {
  EXPECT_EQ(0, kTcoefRun[0]);
  EXPECT_EQ(1, kTcoefLevel[0]);
  EXPECT_EQ(12, kTcoefLevel[11]);
  EXPECT_EQ(26, kTcoefRun[57]);
  EXPECT_EQ(0, kTcoefRun[kTcoefFirstLast]);
  EXPECT_EQ(3, kTcoefLevel[60]);
  EXPECT_EQ(40, kTcoefRun[101]);
}

TEST(CodeTableTest, ABuilderThatRunsOutOfMemoryKeepsNothing) {
  State s;
  for (long n = 1;; ++n) {
    ASSERT_LT(n, 50);
    const size_t live = s.allocator.Live();
    s.allocator.FailAt(s.allocator.Allocations() + n);
    void* table = reinterpret_cast<void*>(1);
    int result = BuildHuffDecodeTable(s.d, kTcoefCodes, &table);
    s.allocator.FailAt(0);
    if (result == 0) {
      FreeHuffDecodeTable(s.d, table);
      break;
    }
    EXPECT_EQ(1, result);
    EXPECT_EQ(nullptr, table);
    EXPECT_EQ(live, s.allocator.Live()) << "failing allocation " << n;
  }
}

struct HeaderCase {
  int sizeCode, width, height, paddedWidth, paddedHeight;
};

TEST(PictureHeaderTest, EverySizeCode) {
  const HeaderCase cases[] = {
      {0, 8, 8, 16, 16},        {0, 100, 60, 112, 64},   {0, 255, 0, 256, 0},     {1, 400, 300, 400, 304},
      {1, 65535, 1, 65536, 16}, {2, 352, 288, 352, 288}, {3, 176, 144, 176, 144}, {4, 128, 96, 128, 96},
      {5, 320, 240, 320, 240},  {6, 160, 120, 160, 128},
  };
  State s;
  for (const auto& c : cases) {
    BitWriter w;
    HeaderFields f;
    f.sizeCode = c.sizeCode;
    f.width = c.width;
    f.height = c.height;
    f.type = 1;
    f.quant = 17;
    f.temporal = 200;
    f.version = 0;
    PutHeader(w, f);
    TightBuffer data(w.Bytes());
    PictureHeader_t h;
    ASSERT_EQ(0, ReadPictureHeader(s.d->mpFifo, data.bytes.get(), data.size, &h));
    EXPECT_EQ(0, GetLastFifoError(s.d->mpFifo));
    EXPECT_EQ(c.width, h.mWidth) << "size code " << c.sizeCode;
    EXPECT_EQ(c.height, h.mHeight);
    EXPECT_EQ(c.paddedWidth, h.mPaddedWidth);
    EXPECT_EQ(c.paddedHeight, h.mPaddedHeight);
    EXPECT_EQ(1, h.mType);
    EXPECT_EQ(17, h.mQuant);
    EXPECT_EQ(200, h.mTemporalReference);
    EXPECT_EQ(w.BitCount(), s.d->mpFifo->mPos);
  }
}

TEST(PictureHeaderTest, RefusalsAreError12) {
  State s;
  auto read = [&](const std::vector<unsigned char>& bytes) {
    TightBuffer data(bytes);
    PictureHeader_t h;
    unsigned long type = 9;
    int result = GetFrameAttributes(s.d, data.bytes.get(), data.size, &type, nullptr, nullptr);
    EXPECT_EQ(9u, type);
    EXPECT_EQ(result, ReadPictureHeader(s.d->mpFifo, data.bytes.get(), data.size, &h));
    return result;
  };
  BitWriter version2, code7, startCode;
  HeaderFields f;
  f.version = 2;
  PutHeader(version2, f);
  f.version = 1;
  f.sizeCode = 7;
  PutHeader(code7, f);
  startCode.Put(3, 17);
  startCode.Put(0, 32);
  EXPECT_EQ(12, read(version2.Bytes()));
  EXPECT_EQ(12, read(code7.Bytes()));
  EXPECT_EQ(12, read(startCode.Bytes()));
  EXPECT_EQ(12, read({0x00, 0x00}));  // fewer than 17 bits
  EXPECT_EQ(12, read({}));
  EXPECT_EQ(12, GetFrameAttributes(nullptr, nullptr, 0, nullptr, nullptr, nullptr));
}

// Shortages of data after the start code are not refusals: they stay in the reader as error 4.
TEST(PictureHeaderTest, TruncationIsLeftInTheReaderAsError4) {
  State s;
  TightBuffer exact({0x00, 0x00, 0x80});
  PictureHeader_t h;
  SetFifoBuffer(s.d->mpFifo, exact.bytes.get(), exact.size, 17, 0);
  EXPECT_EQ(0, ReadPictureHeaderBits(s.d->mpFifo, &h));
  EXPECT_EQ(0, h.mVersion);
  EXPECT_EQ(4, GetLastFifoError(s.d->mpFifo));

  BitWriter w;
  HeaderFields f;
  f.sizeCode = 1;
  f.width = 400;
  f.height = 300;
  PutHeader(w, f);
  std::vector<unsigned char> bytes = w.Bytes();
  bytes.resize(6);  // cut inside the width
  TightBuffer cut(bytes);
  unsigned long type = 9, width = 9, height = 9;
  EXPECT_EQ(0, GetFrameAttributes(s.d, cut.bytes.get(), cut.size, &type, &width, &height));
  EXPECT_EQ(0u, height);
  EXPECT_EQ(0u, type);
  EXPECT_EQ(4, GetLastFifoError(s.d->mpFifo));
}

TEST(PictureHeaderTest, ExtraInformationBytesAreSkipped) {
  State s;
  BitWriter w;
  HeaderFields f;
  f.extra = {0xFF, 0x01};
  PutHeader(w, f);
  const size_t end = w.BitCount();
  w.Put(0x2A, 8);
  TightBuffer data(w.Bytes());
  PictureHeader_t h;
  ASSERT_EQ(0, ReadPictureHeader(s.d->mpFifo, data.bytes.get(), data.size, &h));
  EXPECT_EQ(end, s.d->mpFifo->mPos);
  EXPECT_EQ(0x2Au, FifoGetBits(s.d->mpFifo, 8));

  // A flag of 1 with too few bits behind it.
  BitWriter cut;
  HeaderFields g;
  PutHeader(cut, g);
  std::vector<unsigned char> bytes = cut.Bytes();
  TightBuffer flagOnly(bytes);
  flagOnly.bytes[flagOnly.size - 1] |= 0xFF >> ((cut.BitCount() - 1) % 8);
  ASSERT_EQ(0, ReadPictureHeader(s.d->mpFifo, flagOnly.bytes.get(), flagOnly.size, &h));
  EXPECT_EQ(4, GetLastFifoError(s.d->mpFifo));
}

// ffmpeg's view of each fixture tag: picture type (I: 0, P: 1) and size.
TEST(PictureHeaderTest, AttributesAgreeWithFfmpegOnEveryFixtureTag) {
  const char* names[] = {"size0_100x60",  "size1_400x300", "size2_352x288", "size4_128x96", "size5_320x240",
                         "size6_160x120", "qcif_mv4",      "qcif_fine",     "qcif_aq"};
  void* context = nullptr;
  CountingAllocator allocator;
  context = DecompressOpen(16, 16, &allocator);
  ASSERT_NE(nullptr, context);
  for (const char* name : names) {
    auto tags = ReadFlvVideoTags(FixturePath(std::string(name) + ".flv"));
    std::ifstream csv(FixturePath(std::string(name) + ".frames.csv"));
    std::string line;
    size_t index = 0;
    while (std::getline(csv, line)) {
      ASSERT_LT(index, tags.size()) << name;
      int width = 0, height = 0;
      char type = 0;
      ASSERT_EQ(3, sscanf(line.c_str(), "%d,%d,%c", &width, &height, &type));
      std::vector<unsigned char>& tag = tags[index++];
      EXPECT_EQ(type == 'I' ? 1 : 2, tag[0] >> 4) << name;  // the FLV frame type agrees too
      TightBuffer body(std::vector<unsigned char>(tag.begin() + 1, tag.end()));
      unsigned long t = 9, w = 0, h = 0;
      ASSERT_EQ(0, DecompressGetFrameAttributes(context, body.bytes.get(), body.size, &t, &w, &h));
      EXPECT_EQ(type == 'I' ? 0u : 1u, t) << name << " tag " << index;
      EXPECT_EQ(static_cast<unsigned long>(width), w) << name;
      EXPECT_EQ(static_cast<unsigned long>(height), h) << name;
    }
    EXPECT_EQ(tags.size(), index) << name;
    EXPECT_GT(index, 1u) << name;
  }
  DecompressClose(context);
  EXPECT_EQ(0u, allocator.Live());
}

}  // namespace
