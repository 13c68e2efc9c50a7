// The word filter: whole-text and substring matches, the device's list and a file's list.
#include <gtest/gtest.h>

#include <SparvoBase/WordFilter.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"

TEST(WordFilter, WholeTextAndSubstring) {
  Glib::ustring none("/PX/Base/missing.json");
  // A path with no file behind it gives an empty list, so neither kind of match succeeds until a
  // word is added.
  CWordFilter filter(none);
  EXPECT_FALSE(filter.matchString(""));
  EXPECT_FALSE(filter.matchSubstring("anything"));
  filter.add("cat");
  struct Case {
    const char* text;
    bool whole, part;
  } cases[] = {{"cat", true, true}, {"concatenate", false, true}, {"Cat", false, false}, {"ca", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.whole, filter.matchString(c.text)) << c.text;
    EXPECT_EQ(c.part, filter.matchSubstring(c.text)) << c.text;
  }
  filter.add("");  // an empty word is in every text
  EXPECT_TRUE(filter.matchSubstring("dog"));
  EXPECT_FALSE(filter.matchString("dog"));
  // clear drops every word, the empty one included, so substring matching fails again.
  filter.clear();
  EXPECT_FALSE(filter.matchSubstring("concatenate"));
}

TEST(WordFilter, ListsFromFiles) {
  const std::string base = CSystemData::Instance()->GetBasePath().raw();
  pxtest::WriteFile(base + "bin/BadWords/badwords.en-us.json", R"({"WordList":["boo","hiss"]})");
  // The default constructor reads the device's list from bin/BadWords under the base path.
  CWordFilter device;
  EXPECT_TRUE(device.matchString("hiss"));
  Glib::ustring other = "/PX/Bulk/words.json";
  pxtest::WriteFile(other, R"({"WordList":["zap",7,null,"boo"],"Other":["x"]})");
  device.addFromFile(other);  // texts only; duplicates stay
  EXPECT_TRUE(device.matchString("zap"));
  EXPECT_FALSE(device.matchString("7"));
  // Text that is not JSON, a WordList that is not an array, and a top level that is not an object
  // each leave the list empty.
  for (const char* bad : {"not json", R"({"WordList":"zap"})", R"(["zap"])"}) {
    pxtest::WriteFile(other, bad);
    CWordFilter filter(other);
    EXPECT_FALSE(filter.matchSubstring("zap")) << bad;
  }
}
