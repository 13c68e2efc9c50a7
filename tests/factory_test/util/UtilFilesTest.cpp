// CUtil: program folders, result files, hexadecimal text, board revision and time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <ctime>
#include <string>

#include "../../common/WriterKinds.h"
#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "pxos/host/RtcControl.h"
#include "util/Util.h"

// GetAppPath returns the folder of the program that the device root's /proc/self/exe link points
// to, including its trailing slash, and GetAppRsrcFolder appends "rsrc/" to that folder.
TEST(TollgateUtilPaths, ProgramFolderFromTheDeviceLink) {
  EXPECT_EQ("/PX/Base/Tollgate/", CUtil::GetAppPath());
  EXPECT_EQ("/PX/Base/Tollgate/rsrc/", CUtil::GetAppRsrcFolder());
  // /usr/bin/test gives /usr/bin/; a folder deeper than 80 characters is kept whole.
  const std::string deep = "/PX/Base/" + std::string(90, 'd') + "/Tollgate";
  // The deep target's folder is 100 characters, so a fixed 80-character buffer would cut it short;
  // each pass relinks /proc/self/exe to the next target.
  for (const std::string& target : {std::string("/usr/bin/test"), deep}) {
    const std::string link = pxtest::Host("/proc/self/exe");
    // symlink fails when the path already exists, so the link left by the earlier pass or by the
    // environment is removed first.
    unlink(link.c_str());
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    // substr up to rfind('/') + 1 keeps the slash, so the expected value for the deep target is
    // "/PX/Base/ddd…d/".
    EXPECT_EQ(target.substr(0, target.rfind('/') + 1), CUtil::GetAppPath());
  }
}

TEST(TollgateUtilResultFile, FirstFourCharacters) {
  struct Case {
    const char* content;  // null: no file
    int result;
  } cases[] = {{"PASSED\n", 0}, {"PASS", 0}, {"FAIL: cart\n", 1}, {"pass\n", 3}, {"", 3}, {" PASS\n", 3}, {nullptr, 2}};
  CUtil util;
  // Only the first four characters count, and case matters: "PASSED" and "PASS" give 0, "FAIL"
  // gives 1, while "pass", an empty file and " PASS" all give 3. A missing file gives 2.
  for (const Case& c : cases) {
    // Each case starts with no file, so the last case really tests an absent one.
    pxtest::RemoveAll("/tmp/Result");
    if (c.content != nullptr) pxtest::WriteFile("/tmp/Result", c.content);
    EXPECT_EQ(c.result, util.GetResultFromFile("/tmp/Result")) << (c.content ? c.content : "(none)");
  }
}

TEST(TollgateUtilHex, TextToValue) {
  struct Case {
    const char* text;
    int result;
    unsigned long value;
  } cases[] = {{"1aF", 0, 431},
               {"12G4", 1, 0x12},
               {"", 0, 0},
               {"ffffffff", 0, 0xffffffff},
               {"123456789", 0, 0x23456789},
               {"x", 1, 0},
               {"DEADbeef", 0, 0xdeadbeef}};
  CUtil util;
  for (const Case& c : cases) {
    // Starting from 77 proves the function writes the value even for "" and "x" (0). On a bad
    // digit it returns 1 with the digits read so far ("12G4" gives 0x12). A ninth digit pushes the
    // first one out, so "123456789" keeps 0x23456789.
    unsigned long value = 77;
    EXPECT_EQ(c.result, util.AsciiHexToUL(c.text, value)) << c.text;
    EXPECT_EQ(c.value, value) << c.text;
  }
}

TEST(TollgateUtilHex, ValueToText) {
  struct Case {
    unsigned long value;
    int length;
    const char* text;
  } cases[] = {{0x1ABC, 2, "BC"},
               {0x1ABC, 6, "001ABC"},
               {0xdeadbeef, 8, "DEADBEEF"},
               {0x5, 0, ""},
               {0xffffffff, 10, "00FFFFFFFF"}};
  CUtil util;
  for (const Case& c : cases) {
    char text[16];
    // Filling the buffer with '#' shows that the terminator is written. Length 0 gives "". Length
    // 2 keeps only the low digits of 0x1ABC ("BC"). Longer lengths are padded with zeros, and the
    // digits are upper case.
    memset(text, '#', sizeof(text));
    util.ULToAsciiHex(c.value, text, c.length);
    EXPECT_STREQ(c.text, text);
  }
}

TEST(TollgateUtilBoard, RevisionFromTheBoardFile) {
  struct Case {
    const char* content;  // null: no file
    int result;
    const char* revision;
  } cases[] = {{"7\n", 0, "07"}, {"12\n", 0, "12"}, {"345\n", 0, "34"},   {"\n", 0, "0\n"},
               {"9", 0, "09"},   {"", 1, nullptr},  {nullptr, 1, nullptr}};
  CUtil util;
  for (const Case& c : cases) {
    pxtest::RemoveAll("/sys/devices/platform/px1000-gpio/board_id");
    if (c.content != nullptr) pxtest::WriteFile("/sys/devices/platform/px1000-gpio/board_id", c.content);
    // Only the first two characters are compared. "7" becomes "07", "345" keeps "34", and a lone
    // newline gives "0\n".
    char revision[3] = {'x', 'x', 'x'};
    Glib::ustring error;
    EXPECT_EQ(c.result, util.GetBoardRev(revision, error)) << (c.content ? c.content : "(none)");
    if (c.revision != nullptr) {
      EXPECT_EQ(std::string(c.revision), std::string(revision, 2));
    } else {
      // On failure the revision is not checked, only that an error text was set.
      EXPECT_FALSE(error.empty());
    }
  }
  Glib::ustring error;
  char revision[3];
  pxtest::RemoveAll("/sys/devices/platform/px1000-gpio/board_id");
  util.GetBoardRev(revision, error);
  EXPECT_EQ("Unable to access /sys/devices/platform/px1000-gpio/board_id", error);
  EXPECT_FALSE(util.IsDeviceBootedFromATAP());
}

TEST(TollgateUtilTime, AsAsctimeWritesIt) {
  const time_t when = 1700000000;  // a Tuesday in November 2023
  // The RTC is pinned so that GetAscTime reads a known instant.
  pxos::rtc::PinCalendarTime(when);
  CUtil util;
  Glib::ustring text;
  EXPECT_EQ(0, util.GetAscTime(text));
  struct tm fields;
  // The expected text is built the same way in local time; the literal after it is that instant in
  // UTC.
  localtime_r(&when, &fields);
  char expected[64];
  asctime_r(&fields, expected);
  EXPECT_EQ(expected, text);
  EXPECT_EQ("Tue Nov 14 22:13:20 2023\n", text);
  // The RTC is unpinned so that later tests in the process read the clock again.
  pxos::rtc::UnpinCalendarTime();
}

// The companion scripts' result files lie in "/tmp", where any program writes: a regular file or
// none is written as before; a FIFO, a link to /dev/zero or a folder fails at once, and is left
// where it was.
TEST(TollgateUtilResultFile, OnlyARegularFileIsWrittenAndNothingElseBlocks) {
  const pxtest::Writer writer = {"CreateResultFile",
                                 "/tmp/Result",
                                 [] {
                                   FILE* f = CUtil::CreateResultFile("/tmp/Result");
                                   // 1 means CreateResultFile refused the path, and 2 means the
                                   // write could not be closed.
                                   if (f == nullptr) return 1;
                                   fputs("PASS\n", f);
                                   return fclose(f) == 0 ? 0 : 2;
                                 },
                                 0,
                                 1,
                                 [](bool) { return pxtest::RegularWith("/tmp/Result", "PASS\n"); }};
  pxtest::ExpectOnlyARegularFileIsWritten(writer);
}
