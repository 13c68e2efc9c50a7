// Round trip over generated documents: the text the writers produce reads back, and writing
// what was read gives the same text again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "json/JsonTestSupport.h"

using jsontest::Compact;
using OZM::Value;

namespace {

// Generator builds a random Value tree from a seed, so each seed always yields the same document
// and a failing seed can be replayed.
class Generator {
 public:
  explicit Generator(uint64_t seed) : mRandom(seed) {}

  Value Make(int depth) {
    // At depth zero only kinds 0 to 6 (null, bool, numbers, strings) are drawn, so recursion stops
    // there; above it, kinds 7 to 9 add arrays and objects.
    int kind = static_cast<int>(Pick(depth > 0 ? 10 : 7));
    switch (kind) {
      case 0: return Value();
      case 1: return Value(Pick(2) == 0);
      // Truncating a 64-bit draw to 32 bits before the int cast lets negative ints come up as
      // well.
      case 2: return Value(static_cast<int>(static_cast<uint32_t>(mRandom())));
      case 3: return Value(static_cast<unsigned int>(mRandom()));
      case 4: return Value(Real());
      case 5:
      case 6: return Value(Text().c_str());
      case 7:
      case 8: {
        Value array(OZM::arrayValue);
        int count = static_cast<int>(Pick(6));
        for (int i = 0; i < count; ++i) {
          // One time in four the index is drawn from 0 to 7 instead, which can overwrite an
          // earlier element or leave unset ones below it.
          int index = Pick(4) == 0 ? static_cast<int>(Pick(8)) : i;  // holes now and then
          array[index] = Make(depth - 1);
        }
        return array;
      }
      default: {
        Value object(OZM::objectValue);
        int count = static_cast<int>(Pick(6));
        for (int i = 0; i < count; ++i) object[Text()] = Make(depth - 1);
        return object;
      }
    }
  }

 private:
  // n must be nonzero; the result lies in 0 to n - 1.
  uint64_t Pick(uint64_t n) { return mRandom() % n; }

  double Real() {
    switch (Pick(5)) {
      case 0: {
        uint64_t bits = mRandom();
        double d;
        memcpy(&d, &bits, sizeof d);
        return d == 0 ? 1.5 : d;  // any pattern: huge, tiny, infinite, NaN
      }
      // Example: draws 3 and 21 give ldexp(3.5, 1) = 7.
      case 1: return std::ldexp(static_cast<double>(Pick(1000000)) + 0.5, static_cast<int>(Pick(40)) - 20);
      case 2: return static_cast<double>(Pick(10000000000ull)) / 1000.0;
      case 3: return -std::ldexp(1.0, static_cast<int>(Pick(200)) - 100);
      // Shifting a signed draw right by 0 to 62 bits gives integers of many sizes, negative ones
      // included.
      default: return static_cast<double>(static_cast<int64_t>(mRandom()) >> Pick(63));
    }
  }

  // Any bytes but NUL: quotes, backslashes, control bytes and UTF-8 included.
  std::string Text() {
    static const char* pieces[] = {
        "a", "B", "\"",   "\\", "\n", "\r", "\t", "\x01", "\x1f", "/", "\xC3\xA9", "\xF0\x9F\x98\x80",
        " ", "u", "\xff", "{",  "]",  ":",  ","};
    std::string text;
    int length = static_cast<int>(Pick(8));
    // Lengths run from 0 to 7, so empty strings appear, also as object names.
    for (int i = 0; i < length; ++i) text += pieces[Pick(sizeof(pieces) / sizeof(pieces[0]))];
    return text;
  }

  std::mt19937_64 mRandom;
};

}  // namespace

TEST(JsonRoundTrip, WriteReadWriteGivesTheSameText) {
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    Generator generator(seed);
    Value original = generator.Make(static_cast<int>(seed % 7));
    std::string first = Compact(original);
    OZM::Reader reader;
    Value back;
    ASSERT_TRUE(reader.parse(first, back)) << "seed " << seed << "\n" << first << reader.getFormatedErrorMessages();
    // Text is compared rather than values, so the second write must match the first byte for byte.
    ASSERT_EQ(first, Compact(back)) << "seed " << seed;
    // The styled text holds the same document.
    Value styled;
    // The styled form must read back to the same document as the compact one.
    ASSERT_TRUE(reader.parse(OZM::StyledWriter().write(original), styled)) << "seed " << seed;
    ASSERT_EQ(first, Compact(styled)) << "seed " << seed;
  }
}
