// OZM::FastWriter and OZM::StyledWriter byte for byte, the formatting functions, and reals
// that must stay readable.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "json/JsonTestSupport.h"

using jsontest::Compact;
using jsontest::ParseToCompact;
using OZM::Value;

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
  } reals[] = {{1.0, "1"},
               {2.5, "2.5"},
               {0.1, "0.1"},
               {1e16, "1e+16"},
               {0.00001, "1e-05"},
               {-0.0, "-0"},
               {1.0 / 3, "0.3333333333333333"},
               {HUGE_VAL, "inf"}};
  for (const auto& r : reals) EXPECT_EQ(r.text, OZM::valueToString(r.value)) << r.text;
}

// valueToString(double) against C's "%.16g" as python3 applies it, on random bit patterns
// and on values near the switch to exponent form.
TEST(JsonWriter, RealTextMatchesPrintf) {
  std::mt19937_64 random(20240611);
  std::vector<double> values = {
      9999999999999998.0,     9999999999999999.0, 1e15, 0.0001, 0.00009999999999999999, 5e-324,
      1.7976931348623157e308, 123456.789e3};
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
    if (std::isfinite(c.value)) { EXPECT_EQ(c.value, back.asDouble()) << text; }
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
    for (int i = 0; i < 2000; ++i)
      values.push_back(power * (1 + static_cast<double>(random() % 9000000000000000ull) / 1e15));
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

namespace {
// The writers' forms built the plain way, one string append at a time, for documents whose
// reals "%.16g" writes without an exponent.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    switch (*p) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += *p;
    }
  }
  return out + "\"";
}

std::string ScalarText(const Value& v) {
  char real[64];
  switch (v.type()) {
    case OZM::intValue: return std::to_string(v.asInt());
    case OZM::uintValue: return std::to_string(v.asUInt());
    case OZM::realValue: snprintf(real, sizeof real, "%.16g", v.asDouble()); return real;
    case OZM::stringValue: return Quoted(v.asCString());
    case OZM::booleanValue: return v.asBool() ? "true" : "false";
    default: return "null";
  }
}

void ReferenceCompact(const Value& v, std::string& out) {
  if (v.isArray()) {
    out += '[';
    for (Value::ArrayIndex i = 0; i < v.size(); ++i) {
      if (i != 0) out += ',';
      ReferenceCompact(v[i], out);
    }
    out += ']';
  } else if (v.isObject()) {
    out += '{';
    bool first = true;
    for (const auto& member : v.asMap()) {
      if (!first) out += ',';
      first = false;
      out += Quoted(member.first.c_str()) + ": ";
      ReferenceCompact(member.second, out);
    }
    out += '}';
  } else {
    out += ScalarText(v);
  }
}

void WriteIndent(std::string& out) {
  if (!out.empty() && out.back() == ' ') return;
  if (!out.empty() && out.back() != '\n') out += '\n';
}

void ReferenceStyled(const Value& v, std::string& out) {
  if (v.isArray()) {
    WriteIndent(out);
    out += '[';
    for (Value::ArrayIndex i = 0; i < v.size(); ++i) {
      WriteIndent(out);
      ReferenceStyled(v[i], out);
      if (i + 1 < v.size()) out += ',';
    }
    WriteIndent(out);
    out += ']';
  } else if (v.isObject()) {
    WriteIndent(out);
    out += '{';
    bool first = true;
    for (const auto& member : v.asMap()) {
      if (!first) out += ',';
      first = false;
      WriteIndent(out);
      out += Quoted(member.first.c_str()) + ": ";
      ReferenceStyled(member.second, out);
    }
    WriteIndent(out);
    out += '}';
  } else {
    out += ScalarText(v);
  }
}

// Documents from a few bytes to a few megabytes: escapes and long texts falling anywhere in
// the writer's buffers, numbers of every form, holes, empty containers and deep nesting.
class DocumentMaker {
 public:
  explicit DocumentMaker(uint32_t seed) : mRandom(seed) {}

  Value Make(int depth, size_t width) {
    switch (depth > 0 ? Pick(10) : Pick(7)) {
      case 0: return Value();
      case 1: return Value(Pick(2) == 0);
      case 2: return Value(static_cast<int>(static_cast<uint32_t>(mRandom())));
      case 3: return Value(static_cast<unsigned int>(mRandom()));
      case 4: {
        static const double kReals[] = {0.5, -0.0, 1.0, 0.0001, 123456789.125, 9999999999999998.0, 1.0 / 3, -2.5e-3};
        return Pick(2) == 0 ? Value(kReals[Pick(8)]) : Value(static_cast<double>(Pick(2000000)) / 1000 - 1000);
      }
      case 5:
      case 6: return Value(Text().c_str());
      case 7:
      case 8: {
        Value array(OZM::arrayValue);
        size_t count = Pick(width + 1);
        for (size_t i = 0; i < count; ++i) {
          if (Pick(8) == 0) continue;  // a hole
          Value element = Make(depth - 1, width);
          array[static_cast<int>(i)].swap(element);
        }
        return array;
      }
      default: {
        Value object(OZM::objectValue);
        size_t count = Pick(width + 1);
        for (size_t i = 0; i < count; ++i) {
          Value member = Make(depth - 1, width);
          object[Text()].swap(member);
        }
        return object;
      }
    }
  }

  std::string Text() {
    static const char* kPieces[] = {"a", "Z", "\"", "\\", "\n", "\r", "\t", "\b", "\x01", "/", "\xC3\xA9", " ", ":"};
    std::string text;
    size_t length = Pick(6) == 0 ? Pick(20000) : Pick(12);
    while (text.size() < length) text += kPieces[Pick(length > 100 ? 2 : 13)];
    if (length > 100) text += "\"\\\n";  // escapes after a long run
    return text;
  }

 private:
  size_t Pick(size_t n) { return static_cast<size_t>(mRandom() % n); }
  std::mt19937 mRandom;
};
}  // namespace

TEST(JsonWriter, DocumentsMatchThePlainForms) {
  std::vector<Value> docs(44);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    DocumentMaker maker(seed);
    bool wide = seed % 4 == 0;
    Value doc = maker.Make(wide ? 2 : static_cast<int>(seed % 6), wide ? 120 : 8);
    docs[seed - 1].swap(doc);
  }
  DocumentMaker maker(99);
  Value& big = docs[40];  // several megabytes
  big = Value(OZM::arrayValue);
  for (int i = 0; i < 3000; ++i) {
    Value element = maker.Make(3, 6);
    big[i].swap(element);
  }
  Value* at = &docs[41];  // nesting far past any inline stack
  for (int i = 0; i < 3000; ++i) at = i % 2 == 0 ? &(*at)["n"] : &(*at)[0];
  *at = Value(OZM::objectValue);
  docs[42] = Value(OZM::arrayValue);
  docs[43] = Value(OZM::objectValue);

  for (size_t i = 0; i < docs.size(); ++i) {
    std::string compact, styled;
    ReferenceCompact(docs[i], compact);
    ReferenceStyled(docs[i], styled);
    ASSERT_EQ(compact + "\n", Compact(docs[i])) << "document " << i;
    ASSERT_EQ(styled + "\n", Styled(docs[i])) << "document " << i;
  }
  EXPECT_GT(Compact(big).size(), size_t(4) << 20);
}

// CompactWriter's text, cut back to earlier lengths across its buffers, against the same
// pieces appended to a string.
TEST(JsonWriter, CompactWriterTruncates) {
  OZM::CompactWriter writer;
  std::string expected;
  DocumentMaker maker(5);
  std::mt19937 random(6);
  for (int round = 0; round < 400; ++round) {
    std::string text = maker.Text();
    writer.putString(text.c_str());
    expected += Quoted(text.c_str());
    writer.putInt(round);
    expected += std::to_string(round);
    writer.put(',');
    expected += ',';
    ASSERT_EQ(expected.size(), writer.size());
    if (round % 7 == 6) {
      size_t keep = random() % (expected.size() + 1);
      writer.truncate(keep);
      expected.resize(keep);
      ASSERT_EQ(keep, writer.size());
    }
  }
  writer.truncate(expected.size() + 5);  // past the end: nothing to drop
  EXPECT_EQ(expected + "\n", writer.take());
}

// Texts that end right before an unreadable page, of every short length and with escapes:
// the writers read whole blocks where they can, never into the next page.
TEST(JsonWriter, TextsEndingAtAPageEdge) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(MAP_FAILED, pages);
  ASSERT_EQ(0, mprotect(pages + page, page, PROT_NONE));
  for (const char* fill : {"abcdefghijklmnopqrstuvwxyz0123456789", "a\"b\\c\nd\re\tf/g\x01h"}) {
    for (size_t length = 0; length <= 33 && length < strlen(fill); ++length) {
      char* text = pages + page - length - 1;
      memcpy(text, fill, length);
      text[length] = '\0';
      OZM::CompactWriter writer;
      writer.putName(text);
      writer.putString(text);
      EXPECT_EQ(Quoted(text) + ": " + Quoted(text) + "\n", writer.take()) << length;
    }
  }
  munmap(pages, 2 * page);
}
