// String helpers and case tables, with glibc's case-insensitive calls and strtol as oracles.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <hostif/HostIfExports.h>
#include "util/StringHelpers.h"

// Each table holds the difference to apply to a letter, 0x20, and 0 for every other byte.
// ParseHexChar must agree with strtol on each single hex digit and give -1 for any other byte.
TEST(CaseTables, OnlyAsciiLettersChange) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ((c >= 'a' && c <= 'z') ? 0x20 : 0, g_toupper_map[c]) << c;
    EXPECT_EQ((c >= 'A' && c <= 'Z') ? 0x20 : 0, g_tolower_map[c]) << c;
    EXPECT_EQ(c >= 'A' && c <= 'Z', CharIsUpper(static_cast<char>(c))) << c;
    EXPECT_EQ(c >= 'a' && c <= 'z', CharIsLower(static_cast<char>(c))) << c;
    EXPECT_EQ(std::isxdigit(c)
                  ? static_cast<int>(std::strtol(std::string(1, static_cast<char>(c)).c_str(), nullptr, 16))
                  : -1,
              ParseHexChar(static_cast<char>(c)))
        << c;
  }
  EXPECT_TRUE(CharIsAlpha('q'));
  EXPECT_FALSE(CharIsAlpha('['));
}

TEST(StringHelpers, ComparisonsAgainstGlibc) {
  // "[" against "{" and "@" against "`" differ by 0x20 like letters do, but they are not letters,
  // so they must not compare equal.
  const std::vector<std::pair<const char*, const char*>> pairs = {{"abc", "ABC"}, {"abc", "abd"},     {"", ""},
                                                                  {"a", ""},      {"Hello", "hELLO"}, {"[", "{"},
                                                                  {"@", "`"},     {"x\xe9", "X\xc9"}};
  for (const auto& p : pairs) {
    int equalIgnoringCase = strcasecmp(p.first, p.second) == 0 ? 1 : 0;
    // The map only folds ASCII, so the pair of accented bytes is forced to count as unequal,
    // whatever strcasecmp reports.
    if (std::strchr(p.first, '\xe9') != nullptr) equalIgnoringCase = 0;  // only ASCII letters fold
    EXPECT_EQ(equalIgnoringCase, StrEqual(p.first, p.second)) << p.first << "|" << p.second;
    EXPECT_EQ(equalIgnoringCase, VarStrEqual(p.first, p.second, 0)) << p.first;
    EXPECT_EQ(std::strcmp(p.first, p.second) == 0 ? 1 : 0, VarStrEqual(p.first, p.second, 1)) << p.first;
    // Only the sign of StrCompare is checked against strcmp. The line after it shows the value is
    // the byte difference ('b' − 'A').
    int c = std::strcmp(p.first, p.second);
    int mine = StrCompare(p.first, p.second);
    EXPECT_EQ(c < 0, mine < 0) << p.first;
    EXPECT_EQ(c == 0, mine == 0) << p.first;
  }
  EXPECT_EQ(0x62 - 0x41, StrCompare("ab", "aA"));
  EXPECT_EQ(0, StrEqual(nullptr, "a"));
  EXPECT_EQ(0, VarStrEqual("a", nullptr, 1));
  EXPECT_EQ(0, StrCompare(nullptr, "a"));
}

TEST(StringHelpers, SearchesAgainstGlibc) {
  const char* hay = "The Quick brown fox";
  for (const char* needle : {"quick", "QUICK", "fox", "FOXES", "the", "", "n f", "x"}) {
    // Both searches must return the same pointer as their glibc oracle, including the empty
    // needle, which matches at the start of hay. The two differ on a null needle: S_StrStr returns
    // hay, FlashStrIStr returns null.
    const char* expected = strcasestr(hay, needle);
    EXPECT_EQ(expected, FlashStrIStr(hay, needle)) << needle;
    EXPECT_EQ(std::strstr(hay, needle), S_StrStr(hay, needle)) << needle;
  }
  EXPECT_EQ(hay, S_StrStr(hay, nullptr));
  EXPECT_EQ(nullptr, S_StrStr(nullptr, "a"));
  EXPECT_EQ(nullptr, FlashStrIStr(nullptr, "a"));
  EXPECT_EQ(nullptr, FlashStrIStr(hay, nullptr));
  EXPECT_EQ(hay + 4, StrChr(hay, 'Q'));
  EXPECT_EQ(nullptr, StrChr(hay, 'z'));
  EXPECT_EQ(nullptr, StrChr(nullptr, 'a'));
  // Returns the position just past the prefix, null on a mismatch or a null text, and hay itself
  // for an empty prefix.
  EXPECT_EQ(hay + 4, StripPrefixCaseSensitive(hay, "The "));
  EXPECT_EQ(nullptr, StripPrefixCaseSensitive(hay, "the "));
  EXPECT_EQ(hay, StripPrefixCaseSensitive(hay, ""));
  EXPECT_EQ(nullptr, StripPrefixCaseSensitive(nullptr, ""));
}

TEST(StringHelpers, ToIntAgainstStrtol) {
  for (const char* text : {"-12x", "x12", "0", "42", "-0", "007", "2147483647", "-2147483648", "12 34", "-", ""}) {
    const char* p = text;
    // The oracle only uses strtol when the first character, after an optional '-', is a digit. So
    // "x12", "-" and "" expect 0, "12 34" stops at the space, and both int limits must parse.
    bool digits = (*p == '-' ? p[1] : p[0]) >= '0' && (*p == '-' ? p[1] : p[0]) <= '9';
    long expected = digits ? std::strtol(text, nullptr, 10) : 0;
    EXPECT_EQ(expected, ToInt(text)) << text;
  }
  EXPECT_EQ(0, ToInt(nullptr));
  EXPECT_EQ(0, ToInt(" 5"));  // no leading blanks, unlike strtol
}

TEST(StringHelpers, Copies) {
  // The results come from new[], so they are released with delete[]. A null argument, or a
  // negative length for CreateStr, returns null.
  char* c = ConcatStr("ab", "cd");
  EXPECT_STREQ("abcd", c);
  delete[] c;
  EXPECT_EQ(nullptr, ConcatStr(nullptr, "x"));
  EXPECT_EQ(nullptr, ConcatStr("x", nullptr));
  char* d = CreateStr("hello");
  EXPECT_STREQ("hello", d);
  char* e = CreateStr("hello", 3);
  EXPECT_STREQ("hel", e);
  char* f = CreateStr("hi", 10);  // never reads past the text
  EXPECT_STREQ("hi", f);
  EXPECT_EQ(nullptr, CreateStr(nullptr));
  EXPECT_EQ(nullptr, CreateStr("x", -1));
  // deleteArray walks the list until its null entry, frees each string and then the list itself,
  // so d, e and f must not be freed again.
  char** list = new char* [4] { d, e, f, nullptr };
  deleteArray(list);  // frees every entry and the list (checked under ASan)
  deleteArray(nullptr);
}
