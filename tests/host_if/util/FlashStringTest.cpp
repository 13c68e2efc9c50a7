// The growable string as one table of (operation, input, text, length, capacity), the radix
// cases against std::to_chars, and the queries.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "util/SI_FlashString.h"

namespace {
// One row of the table. The operation is applied to a freshly constructed string, and a null text
// means c_str() itself must be null rather than an empty text.
struct Case {
  const char* what;
  std::function<void(SI_FlashString&)> op;
  const char* text;  // null: no characters
  int length;
  int capacity;
};

// Compares exactly length bytes so that texts with an embedded NUL, such as the NaN case, can be
// checked. An ASSERT failure returns from Check, so the remaining rows are skipped.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SI_FlashString s;
    c.op(s);
    if (c.text == nullptr) {
      EXPECT_EQ(nullptr, s.c_str()) << c.what;
    } else {
      ASSERT_NE(nullptr, s.c_str()) << c.what;
      EXPECT_EQ(std::string(c.text, static_cast<size_t>(c.length)),
                std::string(s.c_str(), static_cast<size_t>(s.Length())))
          << c.what;
    }
    EXPECT_EQ(c.length, s.Length()) << c.what;
    EXPECT_EQ(c.capacity, s.Capacity()) << c.what;
  }
}
}  // namespace

TEST(SI_FlashString, OperationTable) {
  // Set sizes the buffer to length + 1, as in "abc" giving capacity 4. The append rows show
  // growth: AppendChar adds 256 to the old capacity ("abc": 4 + 256 = 260), while AppendString and
  // += add 256 to the needed size ("abc" plus 10 characters needs 14, giving 270).
  Check({
      {"empty", [](SI_FlashString&) {}, nullptr, 0, 0},
      {"Set", [](SI_FlashString& s) { s.Set("abc"); }, "abc", 3, 4},
      {"Set null", [](SI_FlashString& s) { s.Set(nullptr); }, "", 0, 1},
      {"assign", [](SI_FlashString& s) { s = "hello"; }, "hello", 5, 6},
      {"Set own tail",
       [](SI_FlashString& s) {
         // Setting from a pointer into the string's own buffer must still copy "cdef". The new
         // buffer is sized to the new text, giving capacity 5.
         s.Set("abcdef");
         s.Set(s.c_str() + 2);
       },
       "cdef", 4, 5},
      {"SetN", [](SI_FlashString& s) { s.SetN("abcdef", 2); }, "ab", 2, 3},
      {"SetN past end", [](SI_FlashString& s) { s.SetN("ab", 10); }, "ab", 2, 3},
      {"Copy",
       [](SI_FlashString& s) {
         SI_FlashString o("xyz");
         s.Copy(o);
       },
       "xyz", 3, 4},
      {"Copy empty",
       [](SI_FlashString& s) {
         s.Set("abc");
         SI_FlashString o;
         s = o;
       },
       nullptr, 0, 0},
      {"Copy self",
       [](SI_FlashString& s) {
         s.Set("abc");
         s.Copy(s);
       },
       "abc", 3, 4},
      {"AppendChar to empty", [](SI_FlashString& s) { s.AppendChar('q'); }, "q", 1, 256},
      {"AppendChar full",
       [](SI_FlashString& s) {
         s.Set("abc");
         s.AppendChar('d');
       },
       "abcd", 4, 260},
      {"AppendString grows by 256",
       [](SI_FlashString& s) {
         s.Set("abc");
         s.AppendString("0123456789");
       },
       "abc0123456789", 13, 270},
      {"AppendString null",
       [](SI_FlashString& s) {
         s.Set("abc");
         s.AppendString(nullptr);
       },
       "abc", 3, 4},
      {"+= own text",
       [](SI_FlashString& s) {
         s.Set("ab");
         s += s.c_str();
       },
       "abab", 4, 261},
      {"AppendInt -255 hex", [](SI_FlashString& s) { s.AppendInt(-255, 16); }, "-ff", 3, 256},
      {"AppendInt radix 1", [](SI_FlashString& s) { s.AppendInt(5, 1); }, nullptr, 0, 0},
      {"AppendInt radix 37", [](SI_FlashString& s) { s.AppendInt(5, 37); }, nullptr, 0, 0},
      {"AppendInt 0", [](SI_FlashString& s) { s.AppendInt(0, 7); }, "0", 1, 256},
      {"AppendTwoDigits 7", [](SI_FlashString& s) { s.AppendTwoDigits(7); }, "07", 2, 256},
      {"AppendTwoDigits 42", [](SI_FlashString& s) { s.AppendTwoDigits(42); }, "42", 2, 256},
      {"AppendThreeChars", [](SI_FlashString& s) { s.AppendThreeChars("January"); }, "Jan", 3, 256},
      {"AppendThreeChars short", [](SI_FlashString& s) { s.AppendThreeChars("J"); }, "J", 1, 256},
      {"Format", [](SI_FlashString& s) { s.Format("%b%b|%c|%d|%s|%2|%3|%%|%q", 1, 0, 'x', -12, "str", 5, "Decade"); },
       "tf|x|-12|str|05|Dec||", 21, 258},
      {"Format null %s", [](SI_FlashString& s) { s.Format("a%sb", static_cast<const char*>(nullptr)); }, "ab", 2, 256},
      {"Format trailing %", [](SI_FlashString& s) { s.Format("ab%"); }, "ab", 2, 256},
      {"Format empties",
       [](SI_FlashString& s) {
         // Format replaces the old text. "n1" fits the existing capacity of 4, so no growth
         // happens.
         s.Set("old");
         s.Format("n%d", 1);
       },
       "n1", 2, 4},
      {"Format null", [](SI_FlashString& s) { s.AppendFormat(nullptr); }, nullptr, 0, 0},
      {"Truncate",
       [](SI_FlashString& s) {
         // Truncate shortens the length but keeps the capacity. A length past the end or below
         // zero leaves the string unchanged.
         s.Set("abcdef");
         s.Truncate(2);
       },
       "ab", 2, 7},
      {"Truncate longer",
       [](SI_FlashString& s) {
         s.Set("ab");
         s.Truncate(5);
       },
       "ab", 2, 3},
      {"Truncate negative",
       [](SI_FlashString& s) {
         s.Set("ab");
         s.Truncate(-1);
       },
       "ab", 2, 3},
      {"ToUpper",
       [](SI_FlashString& s) {
         // Only ASCII letters change case, so the byte 0xE9 passes through as it is. At 684, '@'
         // and '[' sit next to 'A' and 'Z' and must stay unchanged.
         s.Set("aZ9\xe9q");
         s.ToUpper();
       },
       "AZ9\xe9Q", 5, 6},
      {"ToLower",
       [](SI_FlashString& s) {
         s.Set("aZ9@Q[");
         s.ToLower();
       },
       "az9@q[", 6, 7},
      {"SubString to end", [](SI_FlashString& s) { s = SI_FlashString("abcdef").SubString(2, -1); }, "cdef", 4, 5},
      {"SubString middle", [](SI_FlashString& s) { s = SI_FlashString("abcdef").SubString(1, 3); }, "bcd", 3, 4},
      {"SubString reversed", [](SI_FlashString& s) { s = SI_FlashString("abcdef").SubString(3, 2); }, nullptr, 0, 0},
      {"SubString past end", [](SI_FlashString& s) { s = SI_FlashString("abcdef").SubString(1, 6); }, nullptr, 0, 0},
      {"SubString negative", [](SI_FlashString& s) { s = SI_FlashString("abcdef").SubString(-1, 2); }, nullptr, 0, 0},
      {"CharFromCode", [](SI_FlashString& s) { s = SI_FlashString::CharFromCode(65.7); }, "A", 1, 2},
      {"CharFromCode NaN", [](SI_FlashString& s) { s = SI_FlashString::CharFromCode(std::nan("")); }, "\0", 1, 2},
  });
}

TEST(SI_FlashString, GrowthSteps) {
  SI_FlashString s;
  s.AppendChar('a');                              // capacity 256
  s.AppendString(std::string(254, 'b').c_str());  // 1 + 1 + 254 = 256 >= 256: grows
  EXPECT_EQ(255, s.Length());
  EXPECT_EQ(256 + 256, s.Capacity());
  SI_FlashString big(std::string(1100, 'y').c_str());  // capacity 1101
  big.AppendString("z");                               // 1102 >= 1101, old capacity >= 1024
  EXPECT_EQ(1101, big.Length());
  EXPECT_EQ(1102 + 1024, big.Capacity());
  SI_FlashString many;
  for (int i = 0; i < 600; ++i) many.AppendChar('c');
  EXPECT_EQ(600, many.Length());
  // Below 1024, each growth from AppendChar adds 256, so 600 characters step the capacity through
  // 256, 512 and 768.
  EXPECT_EQ(768, many.Capacity());
  EXPECT_EQ(std::string(600, 'c'), many.c_str());
}

// Covers every radix from 2 to 36, including INT_MIN, whose magnitude does not fit in an int. The
// oracle uses lowercase digits and a leading '-'. The "=" prefix checks that the number is
// appended rather than replacing the text.
TEST(SI_FlashString, AppendIntMatchesToChars) {
  const int values[] = {1, -1, 7, 35, 36, -255, 1000000, INT_MAX, INT_MIN, 123456789, -987654321};
  for (int radix = 2; radix <= 36; ++radix) {
    for (int v : values) {
      char expected[64];
      auto r = std::to_chars(expected, expected + sizeof(expected), v, radix);
      SI_FlashString s("=");
      s.AppendInt(v, radix);
      EXPECT_EQ("=" + std::string(expected, r.ptr), s.c_str()) << v << " radix " << radix;
    }
  }
}

TEST(SI_FlashString, Queries) {
  // Characters are read as unsigned bytes, so 0xFF gives 255. Any index outside the text, or any
  // index into a null string, gives NaN.
  SI_FlashString s("a\xff");
  EXPECT_EQ(97.0, s.CharCodeAt(0));
  EXPECT_EQ(255.0, s.CharCodeAt(1));
  EXPECT_TRUE(std::isnan(s.CharCodeAt(2)));
  EXPECT_TRUE(std::isnan(s.CharCodeAt(-1)));
  EXPECT_TRUE(std::isnan(SI_FlashString().CharCodeAt(0)));

  EXPECT_TRUE(SI_FlashString() == SI_FlashString());
  EXPECT_FALSE(SI_FlashString() == SI_FlashString(""));  // no characters vs an empty text
  EXPECT_TRUE(SI_FlashString("ab") == SI_FlashString("ab"));
  EXPECT_FALSE(SI_FlashString("ab") == SI_FlashString("aB"));

  // HexChar uses only the low four bits and gives uppercase digits, so 0x1F gives 'F'.
  // CharFromHexString needs exactly two hex digits of either case and gives 0 for anything else.
  EXPECT_EQ('0', SI_FlashString::HexChar(0));
  EXPECT_EQ('A', SI_FlashString::HexChar(10));
  EXPECT_EQ('F', SI_FlashString::HexChar(0x1F));
  EXPECT_EQ(79, SI_FlashString::CharFromHexString("4F"));
  EXPECT_EQ(79, SI_FlashString::CharFromHexString("4f"));
  EXPECT_EQ(0, SI_FlashString::CharFromHexString("4g"));
  EXPECT_EQ(0, SI_FlashString::CharFromHexString("4"));
  EXPECT_EQ(0, SI_FlashString::CharFromHexString(nullptr));
}
