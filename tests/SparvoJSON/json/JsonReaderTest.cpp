// OZM::Reader: number classes, syntax departures, escapes, errors with positions, nesting.
#include <gtest/gtest.h>
#include <locale.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AloneInProcess.h"
#include "json/JsonTestSupport.h"

using jsontest::Compact;
using jsontest::Parse;
using jsontest::ParseToCompact;
using OZM::Value;

namespace {
std::string Errors(const std::string& text) {
  OZM::Reader reader;
  Value root;
  EXPECT_FALSE(reader.parse(text, root)) << text;
  return reader.getFormatedErrorMessages().raw();
}
}  // namespace

TEST(JsonReader, NumberClasses) {
  struct Case {
    const char* text;
    OZM::ValueType type;
    double value;
  } cases[] = {
      {"5", OZM::intValue, 5},
      {"007", OZM::intValue, 7},
      {"2147483647", OZM::intValue, 2147483647.0},
      {"2147483648", OZM::uintValue, 2147483648.0},
      {"4294967289", OZM::uintValue, 4294967289.0},
      {"4294967290", OZM::realValue, 4294967290.0},
      {"99999999999999999999", OZM::realValue, 1e20},
      {"-2147483639", OZM::intValue, -2147483639.0},
      {"-2147483640", OZM::realValue, -2147483640.0},
      {"-2147483648", OZM::realValue, -2147483648.0},
      {"-0", OZM::intValue, 0},
      {"-", OZM::intValue, 0},
      {"1.5", OZM::realValue, 1.5},
      {"1.5.6", OZM::realValue, 1.5},
      {"1-2", OZM::realValue, 1.0},
      {"-.5", OZM::realValue, -0.5},
      {"3.", OZM::realValue, 3.0},
      {"0.1", OZM::realValue, 0.1},
      {"123456789.125", OZM::realValue, 123456789.125},
      {"00000000000000000000002147483647", OZM::intValue, 2147483647.0},  // zeros past 19 digits
      {"-0000000000000000000002147483639", OZM::intValue, -2147483639.0},
      {"1000000000000000000", OZM::realValue, 1e18},
      {"9007199254740993", OZM::realValue, 9007199254740992.0},  // past 2^53: rounded to even
      {"-9007199254740993.0", OZM::realValue, -9007199254740992.0},
      {"0.00000000000000000000001", OZM::realValue, 1e-23},  // past 22 after the point
  };
  for (const Case& c : cases) {
    Value v = Parse(c.text);
    EXPECT_EQ(c.type, v.type()) << c.text;
    EXPECT_EQ(c.value, v.asDouble()) << c.text;
  }
  // Beyond the range of a double: infinity, and zero for the tiny end, as the C library reads them.
  EXPECT_EQ(HUGE_VAL, Parse("1" + std::string(400, '0') + ".0").asDouble());
  EXPECT_EQ(0.0, Parse("0." + std::string(400, '0') + "1").asDouble());
  EXPECT_EQ("* Line 1, Column 1\n  '--1' is not a number.\n", Errors("--1"));
  EXPECT_EQ("* Line 1, Column 2\n  '-.' is not a number.\n", Errors("[-.]"));
  // A long token that is no number is quoted by its start.
  EXPECT_EQ("* Line 1, Column 2\n  '-." + std::string(30, '-') + "...' is not a number.\n",
            Errors("[-." + std::string(200, '-') + "]"));
}

TEST(JsonReader, SyntaxDepartures) {
  struct Case {
    const char* text;
    const char* compact;  // or the error list
  } cases[] = {
      {"[1,2]x", "[1,2]\n"},
      {"{} {", "{}\n"},
      {"{\"a\":1,\"a\":2}", "{\"a\": 2}\n"},
      {"{\"\":1,}", "{\"\": 1}\n"},
      {"[ ]", "[]\n"},
      {" \t\r\n[ \n]", "[]\n"},
      {"{ }", "{}\n"},
      {"true", "true\n"},
      {"nullx", "null\n"},  // what follows a literal is the next token's business
      {"\"s\"", "\"s\"\n"},
      {"[1e5]", "FAIL: * Line 1, Column 3\n  Missing ',' or ']' in array declaration\n"},
      {"[.5]", "FAIL: * Line 1, Column 2\n  Syntax error: value, object or array expected.\n"},
      {"[+1]", "FAIL: * Line 1, Column 2\n  Syntax error: value, object or array expected.\n"},
      {"[1,]", "FAIL: * Line 1, Column 4\n  Syntax error: value, object or array expected.\n"},
      {"{\"a\":1,}", "FAIL: * Line 1, Column 8\n  Missing '}' or object member name\n"},
      {"{\"a\":1 \"b\":2}", "FAIL: * Line 1, Column 8\n  Missing ',' or '}' in object declaration\n"},
      {"{1:2}", "FAIL: * Line 1, Column 2\n  Missing '}' or object member name\n"},
      {"// x", "FAIL: * Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"tru", "FAIL: * Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"\"open", "FAIL: * Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"", "FAIL: * Line 1, Column 1\n  Syntax error: value, object or array expected.\n"},
      {"  \n ", "FAIL: * Line 2, Column 2\n  Syntax error: value, object or array expected.\n"},
      {"{\n\"a\" 1}", "FAIL: * Line 2, Column 5\n  Missing ':' after object member name\n"},
      {"{\r\n\"a\" 1}", "FAIL: * Line 2, Column 5\n  Missing ':' after object member name\n"},
      {"{\r\"a\" 1}", "FAIL: * Line 2, Column 5\n  Missing ':' after object member name\n"},
      // Recovery skips flat to the first ']': exactly one error remains.
      {"[[1 2], 3]", "FAIL: * Line 1, Column 5\n  Missing ',' or ']' in array declaration\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.compact, ParseToCompact(c.text)) << c.text;
  // A NUL byte where a token is expected ends the input.
  EXPECT_EQ("[1]\n", ParseToCompact(std::string("[1]\0garbage", 11)));
  EXPECT_EQ("FAIL: * Line 1, Column 4\n  Syntax error: value, object or array expected.\n",
            ParseToCompact(std::string("[1,\0 2]", 7)));
}

TEST(JsonReader, StringEscapes) {
  struct Case {
    std::string text;
    std::string decoded;
  } cases[] = {
      {"\"a\\u0041b\"", "aAb"},
      {"\"\\u00e9\"", "\xC3\xA9"},
      {"\"\\u20AC\"", "\xE2\x82\xAC"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {"\"\\ud83dx\"", "\xED\xA0\xBDx"},           // a lone surrogate stays as it is
      {"\"\\\" \\\\ \\/ \\b\\f\\n\\r\\t\"", "\" \\ / \b\f\n\r\t"},
      {"\"tab\there\x01\"", "tab\there\x01"},
      {"\"ab\\u0000cd\"", "ab"},  // a decoded NUL cuts the text
      {std::string("\"ab\0cd\"", 7), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.decoded, Parse(c.text).asString()) << c.text;
  EXPECT_STREQ("dé", static_cast<const Value&>(Parse("{\"d\\u00e9\": 1}")).asMap().begin()->first.c_str());

  EXPECT_EQ(
      "* Line 1, Column 2\n  Bad unicode escape sequence in string: four digits expected.\n"
      "See Line 1, Column 5 for detail.\n",
      Errors("[\"\\u12\"]"));
  EXPECT_EQ(
      "* Line 1, Column 1\n  Bad unicode escape sequence in string: hexadecimal digit expected.\n"
      "See Line 1, Column 6 for detail.\n",
      Errors("\"\\u0g00\""));
  EXPECT_EQ("* Line 1, Column 2\n  Bad escape sequence in string\nSee Line 1, Column 6 for detail.\n",
            Errors("{\"a\\x\": 1}"));
}

TEST(JsonReader, FailedParseKeepsWhatWasBuiltAndReaderIsReusable) {
  OZM::Reader reader;
  Value root(7);
  EXPECT_FALSE(reader.parse(std::string("{\"a\": 1, \"b\": [2, }"), root));
  EXPECT_EQ("{\"a\": 1,\"b\": [2,null]}\n", Compact(root));
  EXPECT_TRUE(reader.parse(std::string("[true]"), root));
  EXPECT_EQ("", reader.getFormatedErrorMessages());
  EXPECT_EQ("[true]\n", Compact(root));
  // The pointer form reads only the given range.
  const char* text = "[1,2][3]";
  EXPECT_TRUE(reader.parse(text + 5, text + 8, root));
  EXPECT_EQ("[3]\n", Compact(root));
  EXPECT_FALSE(reader.parse(nullptr, nullptr, root));
}

// A container read whole whose content finds no room when it closes: the parse fails with
// "Out of memory" at its opening, the container stays empty and what was read around it stays.
// In a child process whose address space is limited to a little more than the reader took for
// the same document before: the document's first block fits, a large container's room does not.
TEST(JsonReader, ContainerWithoutRoomFailsTheParse) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space far beyond any such limit";
#endif
  const size_t kCount = size_t(1) << 20;
  std::string object = "[{", array = "[[";
  for (size_t i = 0; i < kCount; ++i) {
    object += i ? ",\"a\":0" : "\"a\":0";
    array += i ? ",0" : "0";
  }
  object += "},1]";
  array += "],1]";
  // The first block takes one and a half times the text: 9 bytes a member (24 for the room of
  // its entry), 3 an element (16 for its value). The limit lies between.
  struct Case {
    const std::string& text;
    size_t spare;  // bytes a member or element
    const char* kept;
  } cases[] = {{object, 16, "[{},1]\n"}, {array, 8, "[[],1]\n"}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          // Large blocks are mapped and unmapped as asked, so that what one parse freed is not
          // kept for the next: the C library's by its settings, the reader's as the thread that
          // freed them ends. The reader keeps its waiting lists.
          mallopt(M_MMAP_THRESHOLD, 128 * 1024);
          OZM::Reader reader;
          Value root;
          std::string diff;
          std::thread([&] {
            if (!reader.parse(c.text, root)) diff += "no room even without a limit\n";
            root = Value();
          }).join();
          long pages = 0;
          FILE* statm = fopen("/proc/self/statm", "r");
          if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) diff += "no /proc/self/statm\n";
          if (statm != nullptr) fclose(statm);
          rlimit limit{};
          limit.rlim_cur = limit.rlim_max = size_t(pages) * size_t(sysconf(_SC_PAGESIZE)) + c.spare * kCount;
          if (setrlimit(RLIMIT_AS, &limit) != 0) diff += "no limit set\n";
          if (reader.parse(c.text, root)) diff += "parsed without room\n";
          const std::string errors = reader.getFormatedErrorMessages().raw();
          if (errors != "* Line 1, Column 2\n  Out of memory\n") diff += "errors: " + errors;
          if (Compact(root) != c.kept) diff += "kept: " + Compact(root) + "  want: " + c.kept;
          // The reader goes on with the next document.
          if (!reader.parse(std::string("[true]"), root) || Compact(root) != "[true]\n") diff += "not reusable\n";
          fputs(diff.c_str(), stderr);
          std::exit(diff.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.kept;
  }
}

TEST(JsonReader, NestingIsBounded) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Past the old fixed node stack of 20 entries.
  Value root = Parse(nested(40));
  EXPECT_EQ(nested(40) + "\n", Compact(root));
  Parse(nested(OZM::Reader::kMaxNesting));
  std::string objects;
  for (int i = 0; i < OZM::Reader::kMaxNesting; ++i) objects += "{\"k\":";
  objects += "1" + std::string(OZM::Reader::kMaxNesting, '}');
  Parse(objects);

  std::string tooDeep = nested(OZM::Reader::kMaxNesting + 1);
  EXPECT_EQ("* Line 1, Column 1001\n  Nesting too deep: more than 1000 levels of arrays and objects.\n",
            Errors(tooDeep));
  // Far deeper documents fail the same way, without touching the C stack's limit.
  EXPECT_NE(std::string::npos, Errors(std::string(1000000, '[')).find("Nesting too deep"));
  EXPECT_NE(std::string::npos, Errors(std::string(500000, '{')).find("Missing '}' or object member name"));
  std::string deepObjects;
  for (int i = 0; i < 100000; ++i) deepObjects += "{\"a\":";
  EXPECT_NE(std::string::npos, Errors(deepObjects).find("Nesting too deep"));
}

// Reals against the C library's conversion, bit for bit: short ones (a quick exact path) and
// long ones, with and without a sign, digits on either side of the point, and leading zeros.
TEST(JsonReader, RealsMatchTheCLibrary) {
  std::mt19937_64 random(5);
  std::vector<std::string> tokens;
  for (int i = 0; i < 100000; ++i) {
    std::string token = random() % 4 == 0 ? "-" : "";
    int whole = static_cast<int>(random() % 20), fraction = static_cast<int>(random() % 26);
    for (int k = 0; k < whole; ++k) token += static_cast<char>('0' + random() % 10);
    if (token.empty()) token = "0";  // a number starts with a digit or '-' ("-.5" is one)
    token += '.';
    for (int k = 0; k < fraction; ++k) token += static_cast<char>('0' + random() % 10);
    if (token != "-.") tokens.push_back(token);
  }
  // Integers too large for 32 bits read as reals, around the 2^53 and 19-digit limits.
  for (int i = 0; i < 20000; ++i) {
    std::string token = std::string(random() % 4 == 0 ? "-" : "") + static_cast<char>('1' + random() % 9);
    int more = 10 + static_cast<int>(random() % 15);
    for (int k = 0; k < more; ++k) token += static_cast<char>('0' + random() % 10);
    tokens.push_back(token);
  }
  OZM::Reader reader;
  for (const std::string& token : tokens) {
    double expected = 0;
    ASSERT_EQ(1, sscanf(token.c_str(), "%lf", &expected));
    Value root;
    ASSERT_TRUE(reader.parse(token, root)) << token;
    ASSERT_TRUE(root.isDouble()) << token;
    double read = root.asDouble();
    ASSERT_EQ(0, memcmp(&expected, &read, sizeof read)) << token;
  }
}

namespace {
// The reader's conversion of a real before it read out-of-range numbers in place: the C
// library's over a copy of the whole token.
double CopiedConversion(const std::string& token) {
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    value = strtod_l(token.c_str(), nullptr, c);
  }
  return value;
}

// The decimal digits of odd * 2^exponent, exactly: a point and as many digits after it as the
// exponent is below 0.
std::string Dyadic(uint64_t odd, int exponent) {
  std::vector<int> digits;  // least significant first
  for (; odd != 0; odd /= 10) digits.push_back(static_cast<int>(odd % 10));
  const int factor = exponent >= 0 ? 2 : 5;
  for (int n = 0; n < std::abs(exponent); ++n) {
    int carry = 0;
    for (int& d : digits) {
      d = d * factor + carry;
      carry = d / 10;
      d %= 10;
    }
    for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
  }
  const size_t after = exponent < 0 ? static_cast<size_t>(-exponent) : 0;
  while (digits.size() <= after) digits.push_back(0);
  std::string text;
  for (size_t i = digits.size(); i-- > 0;) {
    text += static_cast<char>('0' + digits[i]);
    if (i == after && after != 0) text += '.';
  }
  return text;
}
}  // namespace

// Long reals and those beyond the range of a double read as the C library read a copy of the
// whole token, bit for bit: the points halfway between neighbouring doubles (at the smallest
// subnormal, around the largest double and across the range), exactly, a trace above and a
// trace below, the trace as far out as a megabyte; long random tokens; signs, leading zeros and
// what follows the number's end.
TEST(JsonReader, LongRealsReadAsACopyOfTheTokenWas) {
  std::mt19937_64 random(29);
  auto zeros = [](size_t n) { return std::string(n, '0'); };
  // A halfway point with a trace more or less, the trace `far` digits out.
  auto around = [&](const std::string& exact, size_t far) {
    const std::string point = exact.find('.') == std::string::npos ? "." : "";
    std::string below = exact;  // less one in its last digit
    for (size_t k = below.size(); k-- > 0;) {
      if (below[k] == '.') continue;
      if (below[k] != '0') {
        --below[k];
        break;
      }
      below[k] = '9';
    }
    return std::vector<std::string>{exact, exact + point + zeros(far) + "1", below + point + std::string(far, '9'),
                                    exact + point + zeros(far)};
  };
  std::vector<std::string> halfway = {
      Dyadic(1, -1075),                             // between 0 and the smallest subnormal
      Dyadic(3, -1075),                             // and the next
      Dyadic((uint64_t(1) << 54) - 1, 970),         // between the largest double and infinity
      Dyadic((uint64_t(1) << 53) - 1, 970),         // the largest double
      Dyadic((uint64_t(1) << 53) + 1, -1075 + 52),  // the smallest normal and the next
  };
  for (int i = 0; i < 300; ++i) {
    halfway.push_back(Dyadic((random() >> 10) | 1, static_cast<int>(random() % 2098) - 1075));
  }
  std::vector<std::string> tokens;
  for (const std::string& exact : halfway) {
    for (size_t far : {size_t(1), size_t(800), size_t(5000)}) {
      for (const std::string& token : around(exact, far)) tokens.push_back(token);
    }
  }
  for (const std::string& token : around(Dyadic(1, -1075), 1 << 20)) tokens.push_back(token);
  for (const std::string& token : around(Dyadic((uint64_t(1) << 54) - 1, 970), 1 << 20)) tokens.push_back(token);
  // Random digits, up to thousands of them, a point anywhere among them or none.
  for (int i = 0; i < 20000; ++i) {
    const size_t count = 20 + random() % (random() % 8 == 0 ? 4000 : 400);
    std::string token;
    for (size_t k = 0; k < count; ++k) token += static_cast<char>('0' + random() % 10);
    if (random() % 2) token.insert(1 + random() % count, ".");
    tokens.push_back(token);
  }
  tokens.push_back("1" + zeros(1 << 20));
  tokens.push_back("0." + zeros(1 << 20) + "7");
  // Signs, leading zeros, a second point or a '-' after the number.
  const size_t plain = tokens.size();
  for (size_t i = 0; i < plain; i += 7) {
    const std::string& token = tokens[i];
    tokens.push_back("-" + token);
    tokens.push_back(zeros(random() % 3000) + token);
    tokens.push_back(token + (random() % 2 ? ".5" : "-3"));
  }

  OZM::Reader reader;
  for (const std::string& token : tokens) {
    const double before = CopiedConversion(token);
    Value root;
    ASSERT_TRUE(reader.parse(token, root)) << token.substr(0, 80);
    ASSERT_TRUE(root.isDouble()) << token.substr(0, 80);
    const double read = root.asDouble();
    ASSERT_EQ(0, memcmp(&before, &read, sizeof read)) << token.substr(0, 80) << " (" << token.size() << " bytes)";
  }
}

// Records repeat their member names: names alike in length and in several bytes, a name spelt
// with an escape, an empty name and a raw NUL byte each read as their own text, and a record
// changed, moved or copied out of the document keeps its names after the document is gone.
TEST(JsonReader, NamesRepeatedAcrossRecords) {
  const std::string text =
      "[{\"axyzb\": 1,\"aqyrb\": 2,\"ab\": 3},"
      "{\"aqyrb\": 4,\"axyzb\": 5,\"a\\u0062\": 6,\"ab\": 7},"
      "{\"\": 8,\"a\\\"b\": 9,\"\": 10,\"ab\": 11},"
      "{\"a" +
      std::string(1, '\0') + "zb\": 12,\"azzb\": 13}]";
  struct Case {
    int record;
    const char* compact;
  } cases[] = {
      {0, "{\"ab\": 3,\"aqyrb\": 2,\"axyzb\": 1}\n"},
      {1, "{\"ab\": 7,\"aqyrb\": 4,\"axyzb\": 5}\n"},
      {2, "{\"\": 10,\"a\\\"b\": 9,\"ab\": 11}\n"},
      {3, "{\"a\": 12,\"azzb\": 13}\n"},
  };
  Value moved, copied, changed;
  {
    Value doc = Parse(text);
    for (const Case& c : cases) EXPECT_EQ(c.compact, Compact(doc[c.record])) << c.record;
    moved.swap(doc[0]);
    copied = doc[1];
    doc[2]["aqyrb"] = Value(14);
    EXPECT_TRUE(doc[2].remove("ab"));
    changed.swap(doc[2]);
  }
  EXPECT_EQ(cases[0].compact, Compact(moved));
  EXPECT_EQ(cases[1].compact, Compact(copied));
  EXPECT_EQ("{\"\": 10,\"a\\\"b\": 9,\"aqyrb\": 14}\n", Compact(changed));

  // After a run of names each read for the first time, names are no longer looked up; those
  // with escapes are still decoded, and a name read again still replaces the earlier member.
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += "\"n" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  const Value record = Parse(many + "\"a\\\"b\": 40,\"\\u00e9t\\u00e9\": 41,\"\": 42,\"n7\": 43}");
  EXPECT_EQ(43u, record.size());
  EXPECT_EQ(40, record["a\"b"].asInt());
  EXPECT_EQ(41, record["\xc3\xa9t\xc3\xa9"].asInt());
  EXPECT_EQ(42, record[""].asInt());
  EXPECT_EQ(43, record["n7"].asInt());
}

// Objects large and small come out in name order with the later of equal names kept, whatever
// the names share: nothing, their first eight bytes, a long start, or the whole of a shorter
// name that ends at an eight-byte boundary. Many names with a long common start read in a
// linear-ish time rather than by comparing each with all the others; names that mostly agree
// byte after byte (an "a" here and there a "b") split into ranges nested deep.
TEST(JsonReader, MembersSortedWhateverTheirNamesShare) {
  struct Case {
    const char* start;
    int count;
    bool mostlyA;
  } cases[] = {{"", 20, false},
               {"", 3000, false},
               {"prefix__", 20, false},
               {"prefix__", 3000, false},
               {"a_long_start_shared_", 3000, false},
               {"a_long_start_shared_by_many_many_members_", 20000, false},
               {"", 4000, true},
               {"\xc3\xa9t\xc3\xa9_", 3000, false},
               {"~", 3000, false},
               {"", 40000, false},
               {"a_long_start_", 40000, false}};
  for (const Case& c : cases) {
    std::mt19937 random(c.count);
    std::map<std::string, int> expected;
    std::string text = "{";
    for (int i = 0; i < c.count; ++i) {
      int n = static_cast<int>(random() % (c.count / 2 + 1));
      // Numbers padded to eight digits make names that end at a boundary and others that go on.
      std::string name = c.start + std::to_string(n) + (n % 3 == 0 ? "" : std::string(8, 'x').substr(n % 8));
      if (c.mostlyA) {
        name.clear();
        for (int b = 0; b < 24; ++b) name += random() % 20 == 0 ? 'b' : 'a';
      }
      if (i != 0) text += ",";
      text += "\"" + name + "\":" + std::to_string(i);
      expected[name] = i;
    }
    text += "}";
    std::string compact = "{";
    for (const auto& m : expected)
      compact += (compact.size() > 1 ? ",\"" : "\"") + m.first + "\": " + std::to_string(m.second);
    EXPECT_EQ(compact + "}\n", ParseToCompact(text)) << c.start << " " << c.count;
  }
}

// A thread's readers hand their waiting lists on to the next reader of that thread: readers
// alive together, one destroyed on another thread than the one it read on, and large objects
// after small ones each read what they were given.
TEST(JsonReader, ReadersOfOneThreadPassTheirWaitingListsOn) {
  auto object = [](int count) {
    std::string text = "{";
    for (int i = count; i-- > 0;) {
      text += (i + 1 == count ? "\"m" : ",\"m") + std::to_string(i) + "\":[" + std::to_string(i) + "]";
    }
    return text + "}";
  };
  auto check = [&](OZM::Reader& reader, int count) {
    Value root;
    ASSERT_TRUE(reader.parse(object(count), root));
    ASSERT_EQ(static_cast<unsigned>(count), root.size());
    for (int i = 0; i < count; i += 97) ASSERT_EQ(i, root[("m" + std::to_string(i)).c_str()][0].asInt());
  };
  for (int count : {3, 5000, 20, 60000, 1}) {
    OZM::Reader first;
    check(first, count);
    OZM::Reader second;  // while the first still holds the lists
    check(second, count);
    check(first, count / 2);
  }
  OZM::Reader* moved = nullptr;
  std::thread([&] {
    moved = new OZM::Reader;
    check(*moved, 40000);
  }).join();
  delete moved;  // its lists stay with this thread
  OZM::Reader reader;
  check(reader, 40000);
}

// A reader made as the process exits, after the thread's kept lists were freed (a static
// object's destructor runs after the main thread's own), reads with fresh lists: lists from
// the heap after a small object, mapped ones after a large one. In a child process.
TEST(JsonReader, ReaderAtExitReadsWithFreshLists) {
  for (int count : {20, 30000}) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":[" + std::to_string(i) + "]";
    text += "}";
    EXPECT_EXIT(
        {
          static const std::string* atExitText = &text;
          static int atExitCount = count;
          struct ReadAtExit {
            ~ReadAtExit() {
              OZM::Reader reader;
              Value root;
              bool ok = reader.parse(*atExitText, root) && root.size() == static_cast<unsigned>(atExitCount) &&
                        root[("m" + std::to_string(atExitCount - 1)).c_str()][0].asInt() == atExitCount - 1;
              _exit(ok ? 0 : 3);
            }
          };
          {
            OZM::Reader reader;
            Value root;
            if (!reader.parse(text, root)) _exit(2);
          }
          static ReadAtExit readAtExit;
          std::exit(1);
        },
        testing::ExitedWithCode(0), "")
        << count << " members";
  }
}

namespace {

long ResidentBytes() {
  long pages = 0, resident = -1;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  fclose(statm);
  return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

// Records like a scene's nodes in one array, `bytes` of text or a little more.
std::string SceneOfBytes(size_t bytes) {
  std::string text = "[";
  for (int i = 0; text.size() < bytes; ++i) {
    if (i) text += ",";
    text += "{\"Name\":\"node_" + std::to_string(i) + "\",\"X\":" + std::to_string(i % 1000) +
            ",\"Alpha\":0.5,\"Tags\":[\"a\",null]}";
  }
  return text + "]";
}

}  // namespace

// Once the threads that read a document have ended and the document is gone, the process keeps
// next to nothing of it: a thread alone, eight at once, and one more after a first. In a child
// process, measured as resident bytes.
TEST(JsonReader, EndedThreadsLeaveNoMemoryBehind) {
  PX_TEST_ALONE_IN_PROCESS();  // the resident bytes it counts depend on the heap earlier tests left
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers keep freed memory aside";
#endif
  const std::string text = SceneOfBytes(size_t(4) << 20);
  struct Case {
    int before;  // threads that read the document before the measure
    int threads;
  } cases[] = {{0, 1}, {0, 8}, {1, 1}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          auto read = [&](int count) {
            std::vector<std::thread> threads;
            for (int i = 0; i < count; ++i) {
              threads.emplace_back([&] {
                OZM::Reader reader;
                Value root;
                bool ok = reader.parse(text.data(), text.data() + text.size(), root);
                if (!ok || root.size() < 1000) std::exit(2);
              });
            }
            for (auto& thread : threads) thread.join();
          };
          read(c.before);
          long before = ResidentBytes();
          read(c.threads);
          long kept = ResidentBytes() - before;
          // A document of this kind takes about three times its text while it is read; what
          // may stay is a little of each thread's heap in the C library.
          fprintf(stderr, "kept %ld bytes\n", kept);
          std::exit(before > 0 && kept < static_cast<long>(text.size() / 16 * (8 + c.threads)) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.before << " then " << c.threads;
  }
}

// The pieces a parse gives back are kept by the thread that freed them, for its next parse:
// documents read on one thread and freed on another, freed after their thread ended, large
// ones after small ones and the other way round, each read whole.
TEST(JsonReader, PiecesPassBetweenDocumentsAndThreads) {
  const std::string large = SceneOfBytes(size_t(1) << 20), small = SceneOfBytes(size_t(200) << 10),
                    huge = SceneOfBytes(size_t(3) << 20);
  auto check = [](const std::string& text, const Value& root) {
    ASSERT_TRUE(root.isArray());
    EXPECT_EQ(Compact(root), Compact(jsontest::Parse(text))) << text.size();
  };
  for (const std::string* text : {&large, &small, &huge, &large, &huge, &small}) {
    OZM::Reader reader;
    Value root;
    ASSERT_TRUE(reader.parse(*text, root));
    check(*text, root);
  }
  // Read on a thread that ends while the documents live: one freed on this thread, one kept in
  // a value of the ending thread's own, freed after the pieces it kept were unmapped.
  Value outlived;
  std::thread([&] {
    thread_local Value ownValue;
    OZM::Reader reader;
    ASSERT_TRUE(reader.parse(huge, outlived));
    ASSERT_TRUE(reader.parse(large, ownValue));
    Value passing;
    ASSERT_TRUE(reader.parse(small, passing));
  }).join();
  check(huge, outlived);
  outlived = Value();
  OZM::Reader reader;
  Value root;
  ASSERT_TRUE(reader.parse(large, root));
  check(large, root);
}
