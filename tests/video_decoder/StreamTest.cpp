// Whole streams against ffmpeg's own decoding of the fixtures, through the frame-level interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <unistd.h>

#include "CodeTables.h"
#include "VelvikDecompressor.h"

#include <velvik/Decompress.h>
#include "DecompressContext.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

// One picture's score; maxDiff is the largest absolute sample difference, zero exactly when the
// picture equals the reference.
struct FrameScore {
  double psnr;  // over the three planes; infinity when exact
  int maxDiff;
};

// Our planes of one picture against a reference yuv420p frame of width x height.
FrameScore Compare(const DecompressContext_t* c, const unsigned char* ref, int width, int height) {
  // Sums squared differences over the visible samples of the three planes; ours are read through
  // the context's strides, while the reference is packed, each plane directly followed by the
  // next.
  double sse = 0;
  int maxDiff = 0;
  size_t count = 0;
  // Chroma rounds up: 100x60 gives two 50x30 planes and 9000 samples in all.
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  const int widths[3] = {width, cw, cw}, heights[3] = {height, ch, ch};
  const int strides[3] = {c->mLumaStride, c->mChromaStride, c->mChromaStride};
  for (int p = 0; p < 3; ++p) {
    for (int y = 0; y < heights[p]; ++y) {
      for (int x = 0; x < widths[p]; ++x) {
        int diff = c->mpPlanes[p][y * strides[p] + x] - ref[y * widths[p] + x];
        sse += diff * diff;
        maxDiff = std::max(maxDiff, std::abs(diff));
      }
    }
    ref += static_cast<size_t>(widths[p]) * heights[p];
    count += static_cast<size_t>(widths[p]) * heights[p];
  }
  // PSNR is 10*log10(255^2 * count / sse); if every sample of that 100x60 picture were off by one,
  // sse equals count and the score is about 48.1 dB, above the 45 dB the tests ask for.
  double psnr = sse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * count / sse);
  return {psnr, maxDiff};
}

struct StreamResult {
  std::vector<FrameScore> frames;
  int decodeFailures = 0;
};

// Decodes a fixture's tags through the frame-level interface, reopening when a tag's size differs,
// and scores each picture against the fixture's gzipped yuv420p reference, which must hold exactly
// one frame per tag.
StreamResult DecodeAgainstReference(const std::string& name) {
  StreamResult out;
  auto tags = ReadFlvVideoTags(FixturePath(name + ".flv"));
  std::vector<unsigned char> ref = ReadGzip(FixturePath(name + ".yuv.gz"));
  EXPECT_FALSE(tags.empty()) << name;
  CountingAllocator allocator;
  // Opened at 16x16 before any tag is seen; the first tag reopens it at its own size unless that
  // size is 16x16.
  void* context = DecompressOpen(16, 16, &allocator);
  size_t offset = 0;
  for (auto& tag : tags) {
    unsigned long type = 0, width = 0, height = 0;
    // The frame-level calls take the tag without its leading byte, hence the +1 and -1; the
    // decoder object in the next test takes whole tags.
    DecompressGetFrameAttributes(context, tag.data() + 1, tag.size() - 1, &type, &width, &height);
    auto* c = static_cast<DecompressContext_t*>(context);
    // A size change closes the context and opens a new one at the size the attributes report.
    if (c->mWidth != static_cast<int>(width) || c->mHeight != static_cast<int>(height)) {
      DecompressClose(context);
      context = DecompressOpen(static_cast<int>(width), static_cast<int>(height), &allocator);
    }
    // Here zero means success; a failure is counted, and the picture is still scored.
    int result = DecompressFrame(context, tag.data() + 1, tag.size() - 1, nullptr);
    if (result != 0) ++out.decodeFailures;
    // One yuv420p frame: 100x60 gives 6000 + 2*50*30 = 9000 bytes.
    const size_t frameBytes = width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    if (offset + frameBytes > ref.size()) {
      ADD_FAILURE() << name << ": reference too short";
      break;
    }
    out.frames.push_back(Compare(static_cast<DecompressContext_t*>(context), &ref[offset], static_cast<int>(width),
                                 static_cast<int>(height)));
    offset += frameBytes;
  }
  // Every reference byte must have been matched to a tag.
  EXPECT_EQ(offset, ref.size()) << name;
  DecompressClose(context);
  EXPECT_EQ(0u, allocator.Live());
  return out;
}

// Each fixture must decode with no failures and every picture must reach 45 dB; the worst score
// per fixture is printed.
TEST(StreamTest, FixturesMatchFfmpegWithinTheTransformsRounding) {
  const char* names[] = {"size0_100x60",  "size1_400x300", "size2_352x288", "size4_128x96", "size5_320x240",
                         "size6_160x120", "qcif_mv4",      "qcif_fine",     "qcif_aq"};
  for (const char* name : names) {
    StreamResult r = DecodeAgainstReference(name);
    EXPECT_EQ(0, r.decodeFailures) << name;
    double worst = INFINITY;
    for (size_t i = 0; i < r.frames.size(); ++i) {
      EXPECT_GE(r.frames[i].psnr, 45.0) << name << " frame " << i;
      worst = std::min(worst, r.frames[i].psnr);
    }
    printf("%s: worst picture %.2f dB\n", name, worst);
  }
}

// Through the decoder object: a stream that changes size twice, with the retry each time.
TEST(StreamTest, SizeChangesMidStreamThroughTheDecoderObject) {
  CountingAllocator allocator;
  {
    // One decoder object across three fixtures, so the first tag of each fixture changes the size.
    VelvikVideoDecompressor decoder(&allocator);
    struct Part {
      const char* name;
      uint32_t width, height;
    } parts[] = {{"size4_128x96", 128, 96}, {"size5_320x240", 320, 240}, {"size0_100x60", 100, 60}};
    for (const Part& part : parts) {
      auto tags = ReadFlvVideoTags(FixturePath(std::string(part.name) + ".flv"));
      std::vector<unsigned char> ref = ReadGzip(FixturePath(std::string(part.name) + ".yuv.gz"));
      size_t offset = 0;
      for (auto& tag : tags) {
        // Width and height start at zero; each successful call writes back the picture size, which
        // must be the fixture's.
        uint32_t width = 0, height = 0;
        IVideoDecompressDataStruct r{};
        r.mpData = tag.data();
        r.mDataSize = static_cast<uint32_t>(tag.size());
        r.mpWidth = &width;
        r.mpHeight = &height;
        // The decoder object reports success as 1, where the frame-level interface returns 0.
        ASSERT_EQ(1, decoder.DecompressFrame(&r)) << part.name;
        EXPECT_EQ(part.width, width);
        EXPECT_EQ(part.height, height);
        auto* c = static_cast<DecompressContext_t*>(decoder.Context());
        EXPECT_GE(Compare(c, &ref[offset], width, height).psnr, 45.0) << part.name;
        // The reference offset restarts for each fixture, since each has its own yuv file.
        offset += width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
      }
    }
  }
  // Checked after the scope has destroyed the decoder.
  EXPECT_EQ(0u, allocator.Live());
}

// A tag cut short fails and leaves the last picture shown; the stream goes on from it.
TEST(StreamTest, TruncatedTagsKeepTheLastPicture) {
  auto tags = ReadFlvVideoTags(FixturePath("qcif_mv4.flv"));
  std::vector<unsigned char> ref = ReadGzip(FixturePath("qcif_mv4.yuv.gz"));
  // 176*144*3/2 = 38016 bytes per yuv420p frame.
  const size_t frameBytes = 176 * 144 * 3 / 2;
  CountingAllocator allocator;
  void* context = DecompressOpen(176, 144, &allocator);
  auto* c = static_cast<DecompressContext_t*>(context);
  ASSERT_EQ(0, DecompressFrame(context, tags[0].data() + 1, tags[0].size() - 1, nullptr));
  const FrameScore first = Compare(c, &ref[0], 176, 144);
  // The first plane's address: a failed tag must neither replace the planes nor change their
  // samples.
  unsigned char* shown = c->mpPlanes[0];
  // Cuts at half the tag, at five bytes and at one byte; the part drops the leading byte, so the
  // one-byte cut passes an empty buffer.
  for (size_t cut : {tags[1].size() / 2, size_t{5}, size_t{1}}) {
    std::vector<unsigned char> part(tags[1].begin() + 1, tags[1].begin() + cut);
    int result = DecompressFrame(context, part.data(), part.size(), nullptr);
    EXPECT_TRUE(result == 4 || result == 12) << result;
    EXPECT_EQ(shown, c->mpPlanes[0]);
    // An unchanged score against the first reference frame shows the shown picture kept its
    // samples.
    EXPECT_EQ(first.psnr, Compare(c, &ref[0], 176, 144).psnr);
  }
  // The whole tag still decodes after the failures and matches the second reference frame.
  ASSERT_EQ(0, DecompressFrame(context, tags[1].data() + 1, tags[1].size() - 1, nullptr));
  EXPECT_GE(Compare(c, &ref[frameBytes], 176, 144).psnr, 45.0);
  DecompressClose(context);
}

// --- Streams decoded by ffmpeg at test time (skipped where it is not installed).

bool HaveFfmpeg() { return system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

// A temporary directory from mkdtemp, which fills in the XXXXXX in place; an empty path means
// creation failed, and the destructor removes the directory with its contents.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/vkstream.XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempDir() {
    if (!path.empty()) system(("rm -rf " + path).c_str());
  }
};

// Wraps tag bodies in a minimal FLV file: the 9-byte file header flagged as video only and a zero
// previous-tag size, then for each body an 11-byte tag header, the body and a 32-bit previous-tag
// size.
void WriteFlv(const std::string& path, const std::vector<std::vector<unsigned char>>& tags) {
  std::vector<unsigned char> out = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
  uint32_t time = 0;
  for (const auto& body : tags) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    // Tag type 9 (video), a 24-bit big-endian body size, a 24-bit timestamp, then the timestamp's
    // extension byte and the 24-bit stream id, all zero.
    const unsigned char head[11] = {9,
                                    static_cast<unsigned char>(n >> 16),
                                    static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n),
                                    static_cast<unsigned char>(time >> 16),
                                    static_cast<unsigned char>(time >> 8),
                                    static_cast<unsigned char>(time),
                                    0,
                                    0,
                                    0,
                                    0};
    out.insert(out.end(), head, head + 11);
    out.insert(out.end(), body.begin(), body.end());
    // The previous-tag size counts the 11-byte header plus the body, written big-endian.
    const uint32_t prev = n + 11;
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<unsigned char>(prev >> s));
    // Timestamps 40 ms apart, 25 pictures a second.
    time += 40;
  }
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fwrite(out.data(), 1, out.size(), f);
  fclose(f);
}

// Decodes the FLV with ffmpeg into raw yuv420p; on a failed command it returns an empty vector,
// which the callers' size assertions then catch.
std::vector<unsigned char> FfmpegDecode(const std::string& flv, const std::string& yuv) {
  // -idct int selects ffmpeg's integer transform, -threads 1 decodes on one thread, and -fps_mode
  // passthrough writes each decoded picture once, without duplicating or dropping any, so frame i
  // matches tag i.
  std::string cmd = "ffmpeg -hide_banner -loglevel error -y -idct int -threads 1 -i " + flv +
                    " -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + yuv;
  if (system(cmd.c_str()) != 0) return {};
  return ReadFile(yuv);
}

// Without residuals the transform plays no part: an intra picture of flat blocks, then inter
// pictures of random one- and four-vector macroblocks, skipped and intra ones, must equal
// ffmpeg's decoding exactly (prediction, rounding, chroma vectors, borders).
TEST(StreamTest, ResidualFreeStreamsEqualFfmpegExactly) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // 64x48 gives 4x3 = 12 macroblocks per picture.
  const int width = 64, height = 48, mbs = (width / 16) * (height / 16);
  // A fixed seed gives the same stream on every run.
  std::mt19937 gen(7);
  std::vector<std::vector<unsigned char>> tags;
  auto header = [&](BitWriter& w, int type) {
    HeaderFields h;
    h.sizeCode = 0;
    h.width = width;
    h.height = height;
    h.type = type;
    PutHeader(w, h);
  };
  auto dcBlocks = [&](BitWriter& w) {
    // Each block's DC value is drawn from 1..254.
    for (int b = 0; b < 6; ++b) w.Put(std::uniform_int_distribution<int>(1, 254)(gen), 8);
  };
  BitWriter intra;
  intra.Put(0x12, 8);
  header(intra, 0);
  for (int m = 0; m < mbs; ++m) {
    intra.PutCode(kMcbpcIntraCodes, 0);
    intra.PutCode(kCbpyCodes, 0);
    dcBlocks(intra);
  }
  tags.push_back(intra.Bytes());
  for (int p = 0; p < 12; ++p) {
    BitWriter w;
    w.Put(0x22, 8);
    header(w, 1);
    for (int m = 0; m < mbs; ++m) {
      // Of ten kinds: 0 is skipped (10%), 1 is intra (10%), 2..5 carry one vector (40%), 6..9
      // carry four vectors (40%).
      const int kind = std::uniform_int_distribution<int>(0, 9)(gen);
      if (kind == 0) {
        w.Put(1, 1);  // skipped
      } else if (kind == 1) {
        w.Put(0, 1);
        w.PutCode(kMcbpcInterCodes, 12);  // intra, no coefficients
        w.PutCode(kCbpyCodes, 0);
        dcBlocks(w);
      } else {
        // Type 0 writes one vector pair and type 2 four; the inter MCBPC code is chosen at index
        // type*4.
        const int type = kind < 6 ? 0 : 2;
        w.Put(0, 1);
        w.PutCode(kMcbpcInterCodes, type * 4);
        w.PutCode(kCbpyCodes, 15);  // no luma block coded
        // Each vector component is written as a difference drawn from -12..12.
        std::uniform_int_distribution<int> mvd(-12, 12);
        for (int v = 0; v < (type == 2 ? 4 : 1); ++v) {
          w.PutCode(kMvdCodes, mvd(gen));
          w.PutCode(kMvdCodes, mvd(gen));
        }
      }
    }
    tags.push_back(w.Bytes());
  }
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  WriteFlv(dir.path + "/s.flv", tags);
  std::vector<unsigned char> ref = FfmpegDecode(dir.path + "/s.flv", dir.path + "/s.yuv");
  const size_t frameBytes = width * height * 3 / 2;
  // One reference frame per tag: 13 pictures of 64*48*3/2 = 4608 bytes.
  ASSERT_EQ(tags.size() * frameBytes, ref.size());
  CountingAllocator allocator;
  void* context = DecompressOpen(width, height, &allocator);
  for (size_t i = 0; i < tags.size(); ++i) {
    ASSERT_EQ(0, DecompressFrame(context, tags[i].data() + 1, tags[i].size() - 1, nullptr));
    FrameScore s = Compare(static_cast<DecompressContext_t*>(context), &ref[i * frameBytes], width, height);
    // Exact equality: the largest sample difference must be zero.
    EXPECT_EQ(0, s.maxDiff) << "picture " << i;
  }
  DecompressClose(context);
}

// A long group of pictures (one intra picture, 249 inter ones at 352x288): the transform's
// rounding may drift from ffmpeg's, but stays bounded.
TEST(StreamTest, DriftStaysBoundedOverALongGroupOfPictures) {
  // ffmpeg both makes this stream and decodes it.
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string flv = dir.path + "/long.flv";
  // 250 synthetic pictures encoded as FLV with a group length of 250, so only the first is intra,
  // at fixed quantizer 3 with four-vector macroblocks allowed.
  std::string cmd =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=352x288:rate=25"
      " -frames:v 250 -c:v flv -g 250 -q:v 3 -flags +mv4 " +
      flv;
  ASSERT_EQ(0, system(cmd.c_str()));
  std::vector<unsigned char> ref = FfmpegDecode(flv, dir.path + "/long.yuv");
  auto tags = ReadFlvVideoTags(flv);
  ASSERT_EQ(250u, tags.size());
  const size_t frameBytes = 352 * 288 * 3 / 2;
  ASSERT_EQ(250 * frameBytes, ref.size());
  CountingAllocator allocator;
  void* context = DecompressOpen(352, 288, &allocator);
  double worst = INFINITY;
  for (size_t i = 0; i < tags.size(); ++i) {
    ASSERT_EQ(0, DecompressFrame(context, tags[i].data() + 1, tags[i].size() - 1, nullptr));
    FrameScore s = Compare(static_cast<DecompressContext_t*>(context), &ref[i * frameBytes], 352, 288);
    worst = std::min(worst, s.psnr);
    // Each picture, not only the worst, must stay at 45 dB or more.
    EXPECT_GE(s.psnr, 45.0) << "picture " << i;
  }
  printf("worst picture of the long group: %.2f dB\n", worst);
  DecompressClose(context);
}

}  // namespace
