// Manufacturing record: serial number composition and storage, display component type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mfg/MfgData.h"
#include "mfg/MfgDataTestSupport.h"

using namespace mfgtest;

namespace {
// Host files read when composing the serial and the display type.
const char kBoardId[] = "/sys/devices/platform/px1000-gpio/board_id";
const char kPlatform[] = "/sys/devices/system/board/platform";
const char kLcd[] = "/sys/devices/system/board/lcd_mfg";

// Removes first, so a case given nullptr has no file left over from the one before.
void SetOrRemove(const char* path, const char* content) {
  pxtest::RemoveAll(path);
  if (content != nullptr) pxtest::WriteFile(path, content);
}
}  // namespace

// Each case gives 20 raw characters, the board id and platform file contents and the full serial
// expected; the cases vary the board id's form (newline, "0x" prefix, unparsable, absent) and the
// platform text (newline, other names, extra words, absent).
TEST(MfgDataSerial, ComposedFromRecordBoardAndPlatform) {
  struct Case {
    const char* raw;       // 20 characters of the raw field
    const char* boardId;   // nullptr: no file
    const char* platform;  // nullptr: no file
    const char* serial;
  } cases[] = {
      {"ab12zzzzzzyy3456789g", "2C", "TUVA", "AB122100010C34567890"},
      {"ab12zzzzzzyy3456789g", nullptr, "VESTRIMA\n", "AB122200010034567890"},
      {"0123456789abcdefABCD", "0c\n", nullptr, "01231E00010CCDEFABCD"},  // board 11..13
      {"0123456789abcdefABCD", "0x0E", nullptr, "01231700010ECDEFABCD"},
      {"0123456789abcdefABCD", "0B", nullptr, "01231E00010BCDEFABCD"},
      {"0123456789abcdefABCD", "zz", nullptr, "01231700011FCDEFABCD"},     // unparsed: -1
      {"0123456789ABCDEF0123", nullptr, nullptr, "0123170001ABCDEF0123"},  // raw board digits kept
      {"0123456789ABCDEF0123", "3D", "Tamsel", "01230000001DCDEF0123"},
      {"0123456789ABCDEF0123", "1", "TUVA extra words", "012321000101CDEF0123"},
  };
  for (const auto& c : cases) {
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    // Only 20 of the 24 bytes come from the case; the rest are 'x'.
    char raw[24];
    memset(raw, 'x', sizeof(raw));
    memcpy(raw, c.raw, 20);
    ASSERT_EQ(0, mfg.SetSerialNumberRaw(raw));
    SetOrRemove(kBoardId, c.boardId);
    SetOrRemove(kPlatform, c.platform);
    // Prefilled with '#' so the expected string matches only if GetSerialNumber writes its own
    // terminator.
    char serial[24];
    memset(serial, '#', sizeof(serial));
    EXPECT_EQ(0, mfg.GetSerialNumber(serial));
    EXPECT_EQ(std::string(c.serial), std::string(serial)) << c.raw << " " << (c.boardId ? c.boardId : "-");
  }
}

// SetSerialNumber fills the 24-byte field from the text, pads it with spaces, puts a terminator at
// byte 20 and clears the valid flag; a longer text keeps its characters at bytes 21 to 23 after
// that terminator.
TEST(MfgDataSerial, SetterPadsAndClearsTheValidFlag) {
  struct Case {
    const char* text;
    std::string field;
  } cases[] = {
      {"ABCDE", std::string("ABCDE") + std::string(15, ' ') + '\0' + "   "},
      {"", std::string(20, ' ') + '\0' + "   "},
      {"0123456789ABCDEFGHIJKLMNOPQ", std::string("0123456789ABCDEFGHIJ") + '\0' + "LMN"},
  };
  for (const auto& c : cases) {
    CMfgData mfg;
    ASSERT_EQ(0, mfg.Init());
    ASSERT_EQ(0, mfg.SetSNValidFlag(true));
    EXPECT_EQ(0, mfg.SetSerialNumber(c.text));
    char raw[24];
    ASSERT_EQ(0, mfg.GetSerialNumberRaw(raw));
    EXPECT_EQ(c.field, std::string(raw, 24)) << c.text;
    bool valid = true;
    ASSERT_EQ(0, mfg.GetSNValidFlag(valid));
    EXPECT_FALSE(valid);
  }
  // Without Init both the setter and the composed getter return 1.
  CMfgData unloaded;
  EXPECT_EQ(1, unloaded.SetSerialNumber("ABCDE"));
  char serial[24];
  EXPECT_EQ(1, unloaded.GetSerialNumber(serial));
}

// With no board or platform file a five-character serial still composes, and the space padding
// reads back as zeros.
TEST(MfgDataSerial, ShortSerialReadsBackAsZeros) {
  SetOrRemove(kBoardId, nullptr);
  SetOrRemove(kPlatform, nullptr);
  CMfgData mfg;
  ASSERT_EQ(0, mfg.Init());
  ASSERT_EQ(0, mfg.SetSerialNumber("abcde"));
  char serial[24];
  ASSERT_EQ(0, mfg.GetSerialNumber(serial));
  EXPECT_STREQ("ABCD1700010000000000", serial);
}

// GetComponentType reads the lcd file for component 1 only: the trailing newline is dropped, the
// text is cut to size minus one with a terminator, and a missing file gives 17 with a message on
// stderr; any other component gives 16 and leaves text as it was.
TEST(MfgDataComponent, DisplayTypeFromSysfs) {
  struct Case {
    const char* content;  // nullptr: no file
    int component, size, result;
    std::string text;
  } cases[] = {
      {"LCD-A\n", 1, 32, 0, "LCD-A"},
      {"ABCDEFGH", 1, 4, 0, "ABC"},  // a full buffer still ends in a terminator
      {"", 1, 8, 0, ""},
      {nullptr, 1, 8, 17, "unchanged"},
      {nullptr, 2, 8, 16, "unchanged"},
      {"LCD-A\n", 0, 8, 16, "unchanged"},
  };
  for (const auto& c : cases) {
    SetOrRemove(kLcd, c.content);
    CMfgData mfg;
    char text[32];
    strcpy(text, "unchanged");
    // Stderr is captured only for the case expected to print.
    if (c.result == 17) testing::internal::CaptureStderr();
    EXPECT_EQ(c.result, mfg.GetComponentType(c.component, text, c.size));
    if (c.result == 17) {
      EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("Failed to open lcd sysfs entry"));
    }
    EXPECT_EQ(c.text, std::string(text)) << (c.content ? c.content : "-");
  }
  // SetComponentType refuses components 1 and 2 with 16, and the capture holds the message exactly
  // once across both calls.
  CMfgData mfg;
  testing::internal::CaptureStderr();
  EXPECT_EQ(16, mfg.SetComponentType(1, "LCD-B"));
  EXPECT_EQ(16, mfg.SetComponentType(2, "LCD-B"));
  EXPECT_EQ("LCD type is based on ADC readings and can not be set.\n", testing::internal::GetCapturedStderr());
}
