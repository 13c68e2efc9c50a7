// OZM::Reader's memory bound: a parse that would take more than its bound fails as memory run
// out, wherever in the document the bound is reached, and takes no more than the bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../common/AddressSpaceLimit.h"
#include "../../common/PeakMemory.h"
#include "json/JsonTestSupport.h"

using jsontest::Compact;
using OZM::Value;

namespace {
std::string Repeat(const std::string& item, size_t count) {
  std::string text = "[";
  for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + item;
  return text + "]";
}

// Documents that reach the bound in each place the reader takes memory: records with names and
// texts, empty objects, one object of many members (sorted with room of its own), texts with
// escapes, a long string at the root, deep nesting.
std::vector<std::string> Documents() {
  std::string records = "[";
  for (int i = 0; i < 3000; ++i) {
    records += (i ? "," : "") + std::string("{\"Name\": \"node_") + std::to_string(i * 7919 % 10007) +
               "\",\"X\": " + std::to_string(i) + ",\"Alpha\": 0." + std::to_string(i) +
               ",\"Tags\": [\"a\",null,true],\"Child\": {\"Id\": " + std::to_string(i) + "}}";
  }
  records += "]";
  std::string members = "{";
  for (int i = 0; i < 40000; ++i) {
    members += (i ? ",\"m" : "\"m") + std::to_string(i * 7919 % 40009) + "\": " + std::to_string(i);
  }
  members += "}";
  std::string nested;
  for (int i = 0; i < 200; ++i) nested += "{\"k\": [";
  nested += "1";
  for (int i = 0; i < 200; ++i) nested += "]}";
  return {records,
          Repeat("{}", 20000),
          members,
          Repeat("\"line \\\"one\\\"\\n\\u00e9 and the rest of a longer text\"", 2000),
          "\"" + std::string(100000, 'x') + "\"",
          nested};
}
}  // namespace

// With every bound up to what a document needs, the parse either reads the document as it
// reads it unbounded or fails at the bound with the reader's lack-of-memory error; the reader
// stays usable. Leaks and faults on the way out of a refused parse show under the sanitizers.
TEST(JsonReader, BoundRefusesOnlyWhatPassesIt) {
  jsontest::OnOwnThread([] {
    for (const std::string& text : Documents()) {
      OZM::Reader reader;
      Value whole;
      ASSERT_TRUE(reader.parse(text, whole)) << text.substr(0, 60);
      EXPECT_FALSE(reader.passedMemoryBound());
      const std::string expected = Compact(whole);
      // Bounds a ninth apart until the parse has read the document at eight of them in a row.
      size_t refused = 0;
      size_t read = 0;
      for (size_t bound = 0; read < 8 && bound < 64 * text.size(); bound = bound * 9 / 8 + 512) {
        reader.setMemoryBound(bound);
        Value root;
        if (reader.parse(text, root)) {
          EXPECT_EQ(expected, Compact(root)) << "bound " << bound;
          ++read;
          continue;
        }
        ++refused;
        read = 0;
        EXPECT_TRUE(reader.passedMemoryBound()) << "bound " << bound;
        const std::string errors = reader.getFormatedErrorMessages().raw();
        EXPECT_NE(std::string::npos,
                  errors.find("Out of memory: the document would take more than " + std::to_string(bound) + " bytes."))
            << errors;
      }
      EXPECT_NE(0u, refused) << text.substr(0, 60);
      EXPECT_EQ(8u, read) << text.substr(0, 60);
      // A small document after a refused one, under the same bound.
      Value small;
      EXPECT_TRUE(reader.parse(std::string("{\"a\": [1,2]}"), small)) << reader.getFormatedErrorMessages();
      EXPECT_EQ("{\"a\": [1,2]}\n", Compact(small));
    }
    // A syntax error is not the bound.
    OZM::Reader reader;
    Value root;
    EXPECT_FALSE(reader.parse(std::string("[1,]"), root));
    EXPECT_FALSE(reader.passedMemoryBound());
  });
}

// An array of empty objects takes about 23 times its text; under a bound the parse takes no
// more than the bound (its text aside), however much the whole tree would take.
TEST(JsonReader, BoundHoldsWhatAParseTakes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own memory hides the reader's";
#endif
  const std::string text = Repeat("{}", 4 << 20);  // 12 MiB
  const size_t kBound = size_t(32) << 20;
  memtest::PeakGrowth peak;
  jsontest::OnOwnThread([&] {
    OZM::Reader reader;
    reader.setMemoryBound(kBound);
    Value root;
    EXPECT_FALSE(reader.parse(text.data(), text.data() + text.size(), root));
    EXPECT_TRUE(reader.passedMemoryBound());
  });
  const long kb = peak.Kb();
  if (kb >= 0) EXPECT_LE(static_cast<size_t>(kb) * 1024, kBound + (size_t(2) << 20));
}

// A number as long as its document is read where it lies: 256 MiB of digits take a few MiB
// beside their text (a copy of the token for the conversion took as much again), beyond the
// range of a double they read as the C library reads them, and one that is no number is quoted
// by its start. In a child whose address space ends a little above what it holds with the text.
TEST(JsonReader, LongNumberIsReadWhereItLies) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own mappings pass any limit on the address space";
#endif
  EXPECT_EXIT(
      {
        const size_t kDigits = size_t(256) << 20;
        std::string text(kDigits + 4, '0');
        std::string diff;
        if (!pxtest::LimitAddressSpace(size_t(64) << 20)) diff += "no limit set\n";
        OZM::Reader reader;
        auto read = [&](const char* what) {
          Value root;
          if (!reader.parse(text.data(), text.data() + text.size(), root) || !root[0].isDouble()) {
            diff += std::string(what) + ": " + reader.getFormatedErrorMessages().raw();
            return 0.0;
          }
          return root[0].asDouble();
        };
        text.replace(0, 2, "[1");
        text.back() = ']';
        if (read("large") != HUGE_VAL) diff += "large: not infinity\n";
        text.replace(0, 4, "[-0.");
        text.replace(text.size() - 2, 2, "1]");
        const double tiny = read("tiny");
        if (tiny != 0.0 || !std::signbit(tiny)) diff += "tiny: not -0\n";
        text.replace(0, 4, "[-.-");
        for (size_t i = 4; i + 1 < text.size(); ++i) text[i] = '-';
        Value root;
        if (reader.parse(text.data(), text.data() + text.size(), root)) diff += "no number: parsed\n";
        const std::string errors = reader.getFormatedErrorMessages().raw();
        if (errors != "* Line 1, Column 2\n  '-.------------------------------...' is not a number.\n") {
          diff += "no number: " + errors.substr(0, 200);
        }
        fputs(diff.c_str(), stderr);
        std::exit(diff.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
