// Character-encoding entries, the exported helpers and the two iconv converters, checked
// against the iconv command.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <hostif/HostIfExports.h>
#include "DeviceRootEnvironment.h"
#include "OracleTool.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TestPlayer.h"
#include "TestSink.h"

namespace {
// Writes the input to a file under the test root and returns what the iconv command prints for it;
// the skip check below treats an empty result as the command being unavailable.
std::string IconvOracle(const std::string& input, const char* from, const char* to) {
  std::string path = pxtest::Root() + "/iconv-input";
  std::ofstream(path, std::ios::binary) << input;
  return RunOracle(std::string("iconv -f ") + from + " -t " + to + " " + path);
}
}  // namespace

TEST(EncodingEntries, EntriesAndHelpersAsOneTable) {
  TestPlayer player;
  ASSERT_TRUE(player.Start());
  const SI_CharacterEncodingFncs& e = player.mTables.encoding;
  struct Row {
    const char* narrow;
    std::u16string wide;
  };
  // Each narrow byte becomes one unit of the same value, so the byte 0xE9 becomes U+00E9 with no
  // multibyte decoding.
  const std::vector<Row> rows = {{"abc", u"abc"}, {"\xe9t\xe9", u"\u00e9t\u00e9"}, {"x", u"x"}, {"A B\t", u"A B\t"}};
  for (const Row& r : rows) {
    TestSink toWide;
    EXPECT_EQ(1, e.ConvertCStringToUTF16String(&player.mMovie, r.narrow, toWide.get()));
    ASSERT_EQ(1u, toWide.mWideTexts.size()) << r.narrow;
    EXPECT_EQ(r.wide, toWide.mWideTexts[0]);
    // Every delivered wide text comes with 0 as its second argument.
    EXPECT_EQ(0, toWide.mWideSecondArguments[0]);

    // The units are prefilled with 0xFFFF so the test can show that cstrToutf writes the length's
    // units plus a terminating 0, and returns the length without the terminator.
    std::vector<unsigned short> units(std::strlen(r.narrow) + 1, 0xFFFF);
    EXPECT_EQ(static_cast<int>(std::strlen(r.narrow)),
              cstrToutf(r.narrow, static_cast<int>(std::strlen(r.narrow)), units.data()));
    EXPECT_EQ(r.wide, std::u16string(units.begin(), units.end() - 1));
    EXPECT_EQ(0, units.back());

    std::vector<unsigned short> back(r.wide.begin(), r.wide.end());
    back.push_back(0);
    TestSink toNarrow;
    EXPECT_EQ(1, e.ConvertUTF16StringToCString(&player.mMovie, back.data(), toNarrow.get()));
    EXPECT_EQ(std::vector<std::string>{r.narrow}, toNarrow.mTexts);
    // utfTocstr returns an array allocated with new[], so the caller frees it with delete[].
    char* c = utfTocstr(back.data());
    EXPECT_STREQ(r.narrow, c);
    delete[] c;
  }
  // Each unit keeps its low byte; the string ends at the first unit whose low byte is 0.
  const unsigned short mixed[] = {0x141, 0x242, 0x100, 0x43, 0};
  // Here 0x141 gives 'A' and 0x242 gives 'B', then 0x100 has a zero low byte and stops the string
  // before 0x43 is reached.
  char* c = utfTocstr(mixed);
  EXPECT_STREQ("AB", c);
  delete[] c;
  // The captured debug text is cleared so that the entry's one debug line is the only text left to
  // compare.
  Plovix::Tessel::Host::ClearCapturedDebug();
  TestSink s;
  EXPECT_EQ(1, e.ConvertUTF16StringToCString(&player.mMovie, mixed, s.get()));
  EXPECT_EQ("in conver utf to cstr , cstr:AB\n", Plovix::Tessel::Host::CapturedDebugText());

  // Nothing delivered: an empty text, no client; the entry still answers 1.
  TestSink none;
  EXPECT_EQ(1, e.ConvertCStringToUTF16String(&player.mMovie, "", none.get()));
  MM_Object noClient{player.mCallbackTables, nullptr};
  EXPECT_EQ(1, e.ConvertCStringToUTF16String(&noClient, "abc", none.get()));
  // A null narrow text still answers 1, while a null wide text answers 0; neither delivers
  // anything.
  EXPECT_EQ(1, e.ConvertCStringToUTF16String(&player.mMovie, nullptr, none.get()));
  EXPECT_EQ(0, e.ConvertUTF16StringToCString(&player.mMovie, nullptr, none.get()));
  EXPECT_TRUE(none.mWideTexts.empty());
  EXPECT_TRUE(none.mTexts.empty());
  EXPECT_EQ(nullptr, utfTocstr(nullptr));
  // No encoding entry leaves a client trace.
  EXPECT_TRUE(player.mClient.mTraces.empty());
}

TEST(EncodingEntries, IconvConvertersAgainstTheIconvCommand) {
  if (IconvOracle("a", "UTF8", "UTF16").empty()) GTEST_SKIP() << "iconv command not available";
  for (std::string text : {"hello", "gr\xc3\xbc\xc3\x9f", "\xe2\x82\xac 5", "\xf0\x9f\x98\x80!", ""}) {
    std::string expected = IconvOracle(text, "UTF8", "UTF16");
    // The output is sized past the bound and filled with 0x7f, so the check on the byte at index
    // (length + 1) * 2 can show whether anything was written past it.
    std::vector<char> out((text.size() + 1) * 2 + 8, '\x7f');
    int length = static_cast<int>(text.size());
    // The answer counts two bytes per input byte plus two for the terminator: "hello" gives 12,
    // and the empty text gives 2.
    EXPECT_EQ((length + 1) * 2, ConvertCStringToUTF16String(text.c_str(), length, out.data())) << text;
    EXPECT_EQ(expected, std::string(out.data(), expected.size())) << text;
    EXPECT_EQ('\x7f', out[(text.size() + 1) * 2]);  // nothing past the bound
    std::string wide = expected;
    std::vector<char> back(wide.size() + 4, '\0');
    // Converting back answers half the wide byte count.
    EXPECT_EQ(static_cast<int>(wide.size()) / 2,
              ConvertUTF16StringToCString(wide.data(), static_cast<int>(wide.size()), back.data()));
    EXPECT_EQ(IconvOracle(wide, "UTF16", "UTF8"), std::string(back.data(), text.size())) << text;
  }
  char out[16];
  testing::internal::CaptureStderr();
  EXPECT_EQ(-1, ConvertCStringToUTF16String("\xff\xfe", 2, out));  // not UTF-8
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Error in input or output"));
  // Null input answers -1, the same as input that fails to convert.
  EXPECT_EQ(-1, ConvertCStringToUTF16String(nullptr, 1, out));
}
