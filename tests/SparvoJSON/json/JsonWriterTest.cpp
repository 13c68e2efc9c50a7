// OZM::FastWriter and OZM::StyledWriter byte for byte, the formatting functions, and reals
// that must stay readable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "json/JsonTestSupport.h"

using OZM::Value;
using jsontest::Compact;
using jsontest::ParseToCompact;

namespace {
Value Example() {
  Value v;
  v["b"] = Value(true);
  v["a"].append(Value(1));
  v["a"].append(Value(2.5));
  v["a"].append(Value("Title"));
  return v;
}

std::string Styled(const Value& v) { return OZM::StyledWriter().write(v).raw(); }

// Runs a python3 program with `input` on its standard input; its standard output.
std::string Python(const std::string& program, const std::string& input) {
  char path[] = "/tmp/pxjsonXXXXXX";
  int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  fwrite(input.data(), 1, input.size(), f);
  fclose(f);
  std::string command = "python3 -c '" + program + "' < " + path;
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe != nullptr && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  if (pipe != nullptr) pclose(pipe);
  unlink(path);
  return out;
}
}  // namespace

TEST(JsonWriter, CompactForm) {
  EXPECT_EQ("{\"a\": [1,2.5,\"Title\"],\"b\": true}\n", Compact(Example()));
  struct Case {
    Value value;
    const char* text;
  } cases[] = {
      {Value(OZM::objectValue), "{}\n"},
      {Value(OZM::arrayValue), "[]\n"},
      {Value(), "null\n"},
      {Value(3000000000u), "3000000000\n"},
      {Value(-5), "-5\n"},
      {Value(-2147483647 - 1), "-2147483648\n"},
      {Value(1.0), "1\n"},
      {Value(0.5), "0.5\n"},
      {Value(123456789.125), "123456789.125\n"},
      {Value(false), "false\n"},
      {Value(OZM::stringValue), "\"\"\n"},
      {Value("q\"b\\n\nr\rt\t"), "\"q\\\"b\\\\n\\nr\\rt\\t\"\n"},
      {Value("\b\f\x01/\xC3\xA9"), "\"\b\f\x01/\xC3\xA9\"\n"},  // written raw, never \u
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, Compact(c.value));

  Value names;
  names["a"] = Value(1);
  names["B"] = Value(2);
  names["say \"hi\""] = Value(3);
  EXPECT_EQ("{\"B\": 2,\"a\": 1,\"say \\\"hi\\\"\": 3}\n", Compact(names));
  EXPECT_EQ(Compact(names), ParseToCompact(Compact(names)));
}

TEST(JsonWriter, StyledForm) {
  EXPECT_EQ("{\n\"a\": [\n1,\n2.5,\n\"Title\"\n],\n\"b\": true\n}\n", Styled(Example()));
  EXPECT_EQ("[\n]\n", Styled(Value(OZM::arrayValue)));
  EXPECT_EQ("{\n}\n", Styled(Value(OZM::objectValue)));
  EXPECT_EQ("7\n", Styled(Value(7)));
  Value nested;
  nested[0]["x"] = Value(OZM::arrayValue);
  nested[2] = Value("s");
  EXPECT_EQ("[\n{\n\"x\": [\n]\n},\nnull,\n\"s\"\n]\n", Styled(nested));
  // The styled text reads back to the same document.
  EXPECT_EQ(Compact(nested), ParseToCompact(Styled(nested)));
  OZM::StyledWriter writer;
  EXPECT_EQ("a\nb\nc\n\nd", writer.normalizeEOL("a\r\nb\rc\n\rd"));
}

TEST(JsonWriter, FormattingFunctions) {
  EXPECT_EQ("-2147483648", OZM::valueToString(-2147483647 - 1));
  EXPECT_EQ("4294967295", OZM::valueToString(4294967295u));
  EXPECT_EQ("true", OZM::valueToString(true));
  EXPECT_EQ("\"a\\\\b\"", OZM::valueToQuotedString("a\\b"));
  struct {
    double value;
    const char* text;
  } reals[] = {{1.0, "1"}, {2.5, "2.5"}, {0.1, "0.1"}, {1e16, "1e+16"}, {0.00001, "1e-05"},
               {-0.0, "-0"}, {1.0 / 3, "0.3333333333333333"}, {HUGE_VAL, "inf"}};
  for (const auto& r : reals) EXPECT_EQ(r.text, OZM::valueToString(r.value)) << r.text;
}

// valueToString(double) against C's "%.16g" as python3 applies it, on random bit patterns
// and on values near the switch to exponent form.
TEST(JsonWriter, RealTextMatchesPrintf) {
  std::mt19937_64 random(20240611);
  std::vector<double> values = {9999999999999998.0, 9999999999999999.0, 1e15, 0.0001, 0.00009999999999999999,
                                5e-324, 1.7976931348623157e308, 123456.789e3};
  while (values.size() < 20000) {
    uint64_t bits = random();
    double d;
    memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    values.push_back(std::ldexp(static_cast<double>(random() % 100000000), static_cast<int>(random() % 120) - 60));
    // Short decimals, as documents hold them.
    static const double kScale[] = {1, 10, 100, 1000, 10000, 100000};
    values.push_back(static_cast<double>(static_cast<int64_t>(random() % 20000000000000000ull) - 10000000000000000ll) /
                     kScale[random() % 6] / (random() % 2 ? 1 : 1e3));
    values.push_back(static_cast<double>(static_cast<int>(random() % 2000001) - 1000000) / kScale[random() % 6]);
  }
  for (double base : {1.0, 10.0, 100.0, 1000.0, 1e6, 1e12}) {
    for (double step : {-1e-13, -1e-14, -1e-15, 1e-15}) values.push_back(base + base * step);
  }
  std::string input, ours;
  for (double d : values) {
    char hex[64];
    snprintf(hex, sizeof hex, "%a\n", d);
    input += hex;
    ours += OZM::valueToString(d).raw() + "\n";
  }
  std::string theirs = Python("import sys\nfor l in sys.stdin: print(\"%.16g\" % float.fromhex(l.strip()))", input);
  if (theirs.empty()) GTEST_SKIP() << "python3 not available";
  EXPECT_EQ(theirs, ours);
}

// Reals whose "%.16g" text uses an exponent are spelled out in plain digits in documents, so
// that the reader (which has no exponents) takes them back; infinities and NaN become null.
TEST(JsonWriter, DocumentRealsStayReadable) {
  struct {
    double value;
    const char* text;
  } cases[] = {
      {1e16, "10000000000000000"},
      {-1.25e20, "-125000000000000000000"},
      {1e-05, "0.00001"},
      {-2.5e-7, "-0.00000025"},
      {1.234567890123456e-10, "0.0000000001234567890123456"},
      {9999999999999998.0, "9999999999999998"},
      {0.0001, "0.0001"},
      {HUGE_VAL, "null"},
      {-HUGE_VAL, "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) {
    std::string text = Compact(Value(c.value));
    EXPECT_EQ(std::string(c.text) + "\n", text);
    OZM::Reader reader;
    Value back;
    ASSERT_TRUE(reader.parse(text, back)) << text;
    if (std::isfinite(c.value)) {
      EXPECT_EQ(c.value, back.asDouble()) << text;
    }
  }
  // Extremes keep their value too.
  for (double d : {1.7976931348623157e308, 5e-324, -2.2250738585072014e-308}) {
    std::string text = Compact(Value(d));
    EXPECT_EQ(std::string::npos, text.find('e'));
    Value back;
    ASSERT_TRUE(OZM::Reader().parse(text, back));
    EXPECT_EQ(OZM::valueToString(d), OZM::valueToString(back.asDouble()));
  }
}

// Compact text against python's json.dumps with the same separators and sorted keys, for a
// document without reals (python writes 1.0 where we write 1).
TEST(JsonWriter, CompactTextMatchesPythonJson) {
  Value doc;
  doc["zeta"] = Value(-17);
  doc["Alpha"]["list"].append(Value("x/y"));
  doc["Alpha"]["list"].append(Value());
  doc["Alpha"]["list"].append(Value(false));
  doc["Alpha"]["list"].append(Value(4000000000u));
  doc["Alpha"]["empty"] = Value(OZM::objectValue);
  doc["mixed"] = Value("caf\xC3\xA9 \"q\" \\ \n\t");
  doc["a b"][3] = Value(1);
  std::string ours = Compact(doc);
  std::string theirs = Python(
      "import json,sys\nd=json.loads(sys.stdin.read())\n"
      "print(json.dumps(d, sort_keys=True, separators=(\",\", \": \"), ensure_ascii=False))",
      ours);
  if (theirs.empty()) GTEST_SKIP() << "python3 not available";
  EXPECT_EQ(theirs, ours);
}

// Reals in the range written without an exponent, against this C library's "%.16g" on many
// values: every decimal exponent from -4 to 15 and a little beyond, neighbours of powers of
// ten (where the digit count changes), exact ties at the seventeenth digit (printf rounds
// them to even) and short decimals. The document form is the same text there.
TEST(JsonWriter, PlainRealsMatchPrintf) {
  std::mt19937_64 random(77);
  std::vector<double> values;
  for (int e = -7; e <= 17; ++e) {
    double power = std::pow(10.0, e);
    double below = power, above = power;
    for (int step = 0; step < 3; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, HUGE_VAL);
      values.insert(values.end(), {below, above});
    }
    values.push_back(power);
    for (int i = 0; i < 2000; ++i) values.push_back(power * (1 + static_cast<double>(random() % 9000000000000000ull) / 1e15));
  }
  for (int i = 0; i < 20000; ++i) {
    // An integer part and a fraction of m bits, with enough digits for a tie at the seventeenth.
    int m = 1 + static_cast<int>(random() % 12);
    double whole = std::floor(std::ldexp(1.0, 53 - m) * (0.5 + static_cast<double>(random() % 1000) / 2000.0));
    values.push_back(whole + std::ldexp(static_cast<double>(random() % (1u << m)), -m));
    values.push_back(static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<int>(random() % 8)));
  }
  char expected[64];
  for (double value : values) {
    for (double d : {value, -value}) {
      snprintf(expected, sizeof expected, "%.16g", d);
      ASSERT_EQ(expected, OZM::valueToString(d).raw()) << std::hexfloat << d;
      if (strchr(expected, 'e') == nullptr) {
        ASSERT_EQ(std::string(expected) + "\n", Compact(Value(d))) << std::hexfloat << d;
      }
    }
  }
}
