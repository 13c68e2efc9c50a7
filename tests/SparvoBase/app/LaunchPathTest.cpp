// Reading title paths and tutorial launch strings: the extension up to the query, the split at
// the first "?", and the key=value pairs of a tutorial.
#include <gtest/gtest.h>

#include "internal/LaunchPath.h"

using namespace launchpath;

// Extension runs from the last "." in the whole string to the first "?" after it, or to the end.
// So "v=1.5" yields ".5", and a dotted folder gives ".d/game".
TEST(LaunchPath, Extension) {
  struct Case {
    const char* path;
    const char* extension;
  } cases[] = {
      {"/a/b/game.swf", ".swf"},
      {"/a/b/game.swf?x=1", ".swf"},
      {"/a/b/game.swf?v=1.5", ".5"},
      {"/a/b.d/game?x=1", ".d/game"},
      {"/a/b/game", ""},
      {"/a/b/Title.so", ".so"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.extension, Extension(c.path)) << c.path;
}

// The split happens at the first "?", and any later "?" stays in the query. With no "?", the query
// comes back empty. Folder keeps the trailing slash, or returns empty when there is no slash.
TEST(LaunchPath, QueryAndFolder) {
  std::string before, query;
  SplitQuery("/a/game.swf?x=1?y=2", before, query);
  EXPECT_EQ("/a/game.swf", before);
  EXPECT_EQ("x=1?y=2", query);
  SplitQuery("/a/game.swf", before, query);
  EXPECT_EQ("", query);
  EXPECT_EQ("/a/", Folder("/a/game.swf"));
  EXPECT_EQ("", Folder("game.swf"));
}

// Unknown keys are skipped, and missing keys stay empty or 0. A non-numeric offset reads as 0.
TEST(LaunchPath, TutorialPairs) {
  struct Case {
    const char* text;
    const char* id;
    const char* word;
    int offset;
  } cases[] = {
      {"tutorialId=T1&customSpellingWord=cat&offsetIntoCustomSpellingWord=12", "T1", "cat", 12},
      {"offsetIntoCustomSpellingWord=3&tutorialId=T2", "T2", "", 3},
      {"x=1&tutorialId=a=b&&customSpellingWord=", "a=b", "", 0},  // a value runs to the next "&"
      {"tutorialId", "", "", 0},                                  // no "=": nothing more to read
      {"", "", "", 0},
      {"offsetIntoCustomSpellingWord=abc", "", "", 0},
  };
  for (const Case& c : cases) {
    const tTutorialLaunchData record = ParseTutorialQuery(c.text);
    EXPECT_EQ(c.id, record.tutorialId.raw()) << c.text;
    EXPECT_EQ(c.word, record.customSpellingWord.raw()) << c.text;
    EXPECT_EQ(c.offset, record.offsetIntoCustomSpellingWord) << c.text;
  }
}

TEST(LaunchPath, FrameRateMultiplierAndProductKey) {
  // The multiplier joins with "&" only when the query is non-empty. ProductKey always prints "0x"
  // followed by eight uppercase hex digits.
  EXPECT_EQ("FlashFPSMult=2", WithFpsMult("", 2));
  EXPECT_EQ("a=1&FlashFPSMult=3", WithFpsMult("a=1", 3));
  EXPECT_EQ("0x0000A001", ProductKey(0xA001));
  EXPECT_EQ("0xFFFFFFFF", ProductKey(0xFFFFFFFFul));
}
