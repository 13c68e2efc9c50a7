// Streams spliced from the fixtures through one decoder object: size changes both ways, inter
// pictures with no picture before them, pictures cut short and then shown by an empty picture.
// Each sequence's results and shown pictures fold into one hash, recorded from the decoder that
// zero-filled its planes when it opened them; how the planes are kept must not change a byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "DecompressContext.h"
#include "VelvikDecompressor.h"
#include "VelvikTestSupport.h"

using namespace vktest;

namespace {

// One stretch of a spliced stream: a run of a fixture's tags, or, with a null fixture, one empty
// picture; width and height are read only for the empty picture.
struct SpliceStep {
  const char* fixture;  // null: an empty picture of width x height
  int first, last;      // tags first..last of the fixture
  int keepPercent;      // of each tag's bytes (100: whole)
  int width = 0, height = 0;
};

// Steps built from fixture tags leave width and height at zero; keepPercent defaults to whole
// tags.
SpliceStep Tags(const char* fixture, int first, int last, int keepPercent = 100) {
  return {fixture, first, last, keepPercent};
}
// keepPercent is 100 here and goes unread, since an empty picture is built rather than cut from a
// tag.
SpliceStep Empty(int width, int height) { return {nullptr, 0, 0, 100, width, height}; }

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  // Folds each value in as eight bytes, lowest first: each byte is xored into the state, which is
  // then multiplied with 64-bit wraparound, so the order of the values changes the hash as well as
  // the values themselves.
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};

// Hashes only the visible samples of each plane, row by row, so strides and whatever lies past the
// picture's edge leave the hash unchanged; a decoder with no context or no first plane adds a
// fixed marker instead.
void AddShownPicture(Fnv& f, const VelvikVideoDecompressor& d) {
  auto* c = static_cast<const DecompressContext_t*>(d.Context());
  if (c == nullptr || c->mpPlanes[0] == nullptr) {
    f.Add(0xDEAD);
    return;
  }
  // Chroma sizes round up: a 100x60 picture hashes 100x60 luma samples and two 50x30 chroma
  // planes.
  const int cw = (c->mWidth + 1) / 2, ch = (c->mHeight + 1) / 2;
  const int widths[3] = {c->mWidth, cw, cw}, heights[3] = {c->mHeight, ch, ch};
  const int strides[3] = {c->mLumaStride, c->mChromaStride, c->mChromaStride};
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < heights[p]; ++y)
      for (int x = 0; x < widths[p]; ++x) f.Add(c->mpPlanes[p][y * strides[p] + x]);
}

// Runs the steps through one fresh decoder and allocator and returns the folded hash.
uint64_t RunSplice(const std::vector<SpliceStep>& steps) {
  // Fixture tags are read once per name and kept across calls and cases; an entry that is still
  // empty is read again on its next use.
  static std::map<std::string, std::vector<std::vector<unsigned char>>> fixtures;
  CountingAllocator allocator;
  Fnv f;
  {
    // The inner scope destroys the decoder before the allocator's live count is checked.
    VelvikVideoDecompressor d(&allocator);
    for (const SpliceStep& s : steps) {
      std::vector<std::vector<unsigned char>> bodies;
      if (s.fixture == nullptr) {
        bodies.push_back(EmptyPicture(1, s.width, s.height, 0x22));
      } else {
        auto& tags = fixtures[s.fixture];
        if (tags.empty()) tags = ReadFlvVideoTags(FixturePath(std::string(s.fixture) + ".flv"));
        // Indices past the fixture's last tag are skipped rather than failing.
        for (int i = s.first; i <= s.last && i < static_cast<int>(tags.size()); ++i) {
          std::vector<unsigned char> body = tags[i];
          // Keeps keepPercent of the bytes but never fewer than two: a 30-byte tag at 40% keeps 12
          // bytes, a 3-byte tag at 20% keeps 2.
          body.resize(std::max<size_t>(2, body.size() * s.keepPercent / 100));
          bodies.push_back(body);
        }
      }
      for (auto& body : bodies) {
        Request r(body);
        // For each tag the hash takes the result, the size written back into the request and the
        // shown picture, so a failing tag still leaves its trace.
        f.Add(static_cast<uint64_t>(d.DecompressFrame(&r.r)));
        f.Add(r.width);
        f.Add(r.height);
        AddShownPicture(f, d);
      }
    }
  }
  EXPECT_EQ(0u, allocator.Live());
  return f.h;
}

TEST(SpliceTest, SplicedStreamsGiveTheRecordedPictures) {
  const struct {
    const char* name;
    std::vector<SpliceStep> steps;
    uint64_t hash;
  } cases[] = {
      {"every size in one object",
       {Tags("size4_128x96", 0, 2), Tags("size5_320x240", 0, 1), Tags("size4_128x96", 0, 2),
        Tags("size6_160x120", 0, 2), Tags("size0_100x60", 0, 2), Tags("size1_400x300", 0, 1),
        Tags("size2_352x288", 0, 1), Tags("qcif_mv4", 0, 9), Tags("size4_128x96", 0, 2)},
       0xaf1f593126675e07ull},
      {"inter pictures first at each size",
       {Tags("size4_128x96", 1, 2), Tags("size5_320x240", 1, 1), Tags("size6_160x120", 1, 2),
        Tags("size0_100x60", 1, 2), Tags("size1_400x300", 1, 1), Tags("qcif_mv4", 1, 9)},
       0xe6ee3153192577a1ull},
      {"inter pictures across size changes",
       {Tags("size4_128x96", 0, 0), Tags("size5_320x240", 1, 1), Tags("size4_128x96", 1, 1),
        Tags("size6_160x120", 1, 1), Tags("qcif_aq", 1, 5), Tags("qcif_fine", 0, 5)},
       0x78ce3266ab17d326ull},
      {"empty pictures first and after size changes",
       {Empty(320, 240), Tags("size5_320x240", 0, 1), Empty(128, 96), Empty(128, 96), Tags("size4_128x96", 1, 2),
        Empty(40, 24)},
       0x94d76010ac231097ull},
      {"pictures cut short, then shown by empty pictures",
       {Tags("size5_320x240", 0, 0, 40), Empty(320, 240), Tags("size5_320x240", 0, 1), Tags("size5_320x240", 1, 1, 50),
        Empty(320, 240), Empty(320, 240), Tags("size4_128x96", 0, 0, 30), Tags("size4_128x96", 1, 1), Empty(128, 96),
        Tags("qcif_mv4", 0, 0, 60), Tags("qcif_mv4", 0, 0, 20), Empty(176, 144), Tags("qcif_mv4", 1, 3, 70),
        Empty(176, 144)},
       0xf7f20cd31bd08d13ull},
  };
  for (const auto& c : cases) {
    const uint64_t hash = RunSplice(c.steps);
    EXPECT_EQ(c.hash, hash) << c.name;
    // On a mismatch the new hash is printed in the form the table records.
    if (c.hash != hash) printf("%s: 0x%016llx\n", c.name, static_cast<unsigned long long>(hash));
  }
}

}  // namespace
