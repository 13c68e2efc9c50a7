// Every record kind against hand-computed bytes, the long header form, and CLogData itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <SparvoJSON/LogDataSparvo.h>
#include "usagelog/LogDataTestSupport.h"

using namespace LogData::Sparvo;
using logtest::Compact;
using logtest::Hex;
using logtest::kStampHex;
using logtest::TextHex;

namespace {

// Freezes the record clock before each test, so every record's first four bytes equal kStampHex.
class LogRecords : public ::testing::Test {
 protected:
  void SetUp() override { logtest::FreezeStamp(); }
};

struct RecordCase {
  const char* name;
  // Returns a heap record, which the loop takes over and deletes through CLogData.
  std::function<CLogData*()> make;
  std::string expected;  // after the time stamp: type, length, payload
};

}  // namespace

TEST_F(LogRecords, EveryKindEncodesItsFields) {
  // After the stamp comes a type byte, a one-byte payload length and then the payload. Integers
  // are little-endian, each text ends in a zero byte, and an empty or null text is just 00. For
  // example, 1262304000 is 0x4B3D3B00, stored as 003B3D4B and followed by reset code 02, which
  // gives length 05.
  const RecordCase cases[] = {
      {"TimeSync", [] { return new CTimeSync(1262304000, CTimeSync::kResetCodeClockDefault); }, "01 05 003B3D4B 02"},
      // Only the low 32 bits of a 64-bit unsigned long are stored.
      {"TimeSync64", [] { return new CTimeSync(0x100000005ul, CTimeSync::kResetCodeSetOnDevice); },
       "01 05 05000000 04"},
      {"NewUser", [] { return new CNewUser(0x01020304); }, "02 04 04030201"},
      {"UserLogIn", [] { return new CUserLogIn(); }, "03 00"},
      {"UserLogOut", [] { return new CUserLogOut(CUserLogOut::kCauseUsbAttach); }, "04 01 06"},
      {"NavAreaStartNull", [] { return new CNavAreaStart(nullptr); }, "05 01 00"},
      {"NavAreaExit", [] { return new CNavAreaExit(); }, "06 00"},
      {"HelpRequest", [] { return new CHelpRequest("abc"); }, "07 04 61626300"},
      {"TitleStart", [] { return new CTitleStart(7, "a", "", 9); }, "08 08 07000000 6100 00 09"},
      {"TitleExit", [] { return new CTitleExit(CTitleExit::kReasonSystem); }, "09 01 03"},
      {"ActivityStart", [] { return new CActivityStart("x", "y", nullptr); }, "0A 05 7800 7900 00"},
      {"ActivityExit", [] { return new CActivityExit(-1, CActivityExit::kReasonComplete); }, "0B 05 FFFFFFFF 01"},
      {"ActivityPause", [] { return new CActivityPause(); }, "0C 00"},
      {"ActivityUnpause", [] { return new CActivityUnpause(); }, "0D 00"},
      {"LevelUp", [] { return new CLevelUp("2"); }, "0E 02 3200"},
      {"LevelDown", [] { return new CLevelDown("1"); }, "0F 02 3100"},
      {"RewardEarned", [] { return new CRewardEarned(1, 2); }, "10 04 0100 0200"},
      {"HintRequest", [] { return new CHintRequest(0x10, "h"); }, "11 06 10000000 6800"},
      {"CorrectAnswer", [] { return new CCorrectAnswer(1, "q", "a"); }, "12 08 01000000 7100 6100"},
      {"CorrectAnswerTimed", [] { return new CCorrectAnswerTimed(1, "q", "a", 0x12345678); },
       "13 0C 01000000 7100 6100 78563412"},
      {"WrongAnswer", [] { return new CWrongAnswer(2, "q", "b"); }, "14 08 02000000 7100 6200"},
      {"WrongAnswerTimed", [] { return new CWrongAnswerTimed(2, "q", "b", 0xBEEF); }, "15 0A 02000000 7100 6200 EFBE"},
      {"SemiCorrectAnswer", [] { return new CSemiCorrectAnswer(3, "", "c"); }, "16 07 03000000 00 6300"},
      {"SemiCorrectAnswerTimed", [] { return new CSemiCorrectAnswerTimed(3, "q", "c", 1); },
       "17 0A 03000000 7100 6300 0100"},
      {"LowBatteryWarning", [] { return new CLowBatteryWarning(); }, "18 00"},
      {"DebugInfo", [] { return new CDebugInfo(0x0102, "d"); }, "19 04 0201 6400"},
      {"CriticalError", [] { return new CCriticalError("x5 (line 7 in f)"); }, "1A 11 " + TextHex("x5 (line 7 in f)")},
      {"AchievementEarned", [] { return new CAchievementEarned(0xABCD); }, "1B 02 CDAB"},
      {"TutorialStart", [] { return new CTutorialStart("t"); }, "40 02 7400"},
      {"TutorialExit", [] { return new CTutorialExit(); }, "41 00"},
      {"CyoStart", [] { return new CCyoStart("a", "b"); }, "42 04 6100 6200"},
      {"CyoExit", [] { return new CCyoExit("a", "b"); }, "43 04 6100 6200"},
      {"GameStart", [] { return new CGameStart("g"); }, "44 02 6700"},
      {"GameExit", [] { return new CGameExit(); }, "45 00"},
      {"GameAreaStart", [] { return new CGameAreaStart("r"); }, "46 02 7200"},
      {"GameAreaExit", [] { return new CGameAreaExit(); }, "47 00"},
  };
  for (const RecordCase& c : cases) {
    // Heap records go through the record allocator and are deleted through the base.
    std::unique_ptr<CLogData> record(c.make());
    ASSERT_NE(nullptr, record) << c.name;
    // Compact strips the blanks, so the table can group bytes by field while the whole pack is
    // still compared.
    EXPECT_EQ(kStampHex + Compact(c.expected), Hex(*record)) << c.name;
  }
}

// A 253-char text makes a 254-byte payload: short form, length byte FE, header 6 bytes, 260 in
// all. At 254 chars the payload is 255, which switches to FF plus a 32-bit length of 0xFF, so the
// header is 10 bytes and the total 265.
TEST_F(LogRecords, HeaderTakesTheLongFormFrom255PayloadBytes) {
  const std::string hundred(100, 'a');
  struct Case {
    std::function<CLogData*()> make;
    std::string header;  // type, length and the first payload byte after the time stamp
    size_t size;
  } cases[] = {
      {[] { return new CHelpRequest(std::string(253, 'h').c_str()); }, "07 FE 68", 6 + 254},
      {[] { return new CHelpRequest(std::string(254, 'h').c_str()); }, "07 FF FF000000 68", 10 + 255},
      {[&] { return new CActivityStart(hundred.c_str(), hundred.c_str(), hundred.c_str()); }, "0A FF 2F010000 61", 313},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CLogData> record(c.make());
    const std::string hex = Hex(*record);
    const std::string header = kStampHex + Compact(c.header);
    EXPECT_EQ(header, hex.substr(0, header.size()));
    EXPECT_EQ(c.size, record->GetPack()->GetSize());
    // The last byte is the final text's zero byte.
    EXPECT_EQ("00", hex.substr(hex.size() - 2));
  }
  CActivityStart longOne(hundred.c_str(), hundred.c_str(), hundred.c_str());
  // String fields are numbered from 1 and read past the long 10-byte header.
  EXPECT_STREQ(hundred.c_str(), longOne.GetStringField(1));
  EXPECT_STREQ(hundred.c_str(), longOne.GetStringField(3));
}

TEST_F(LogRecords, TextsBeyondTheLogCapAreCutNotOverflowed) {
  const uint32_t cap = CLogDataPack::kMaxSize;
  std::string huge(cap + 4096, 'z');
  CCriticalError record(huge.c_str());
  CLogDataPack const* pack = record.GetPack();
  ASSERT_NE(nullptr, pack);
  // The text is cut so the whole record is exactly the cap. The payload is then cap - 10, and a
  // long-form header is required.
  ASSERT_EQ(cap, pack->GetSize());
  const std::string hex = Hex(pack->GetData(), 10);
  uint32_t payload = cap - 10;
  char lengthHex[9];
  // Built lowest byte first to match the little-endian length field.
  snprintf(lengthHex, sizeof(lengthHex), "%02X%02X%02X%02X", payload & 0xFF, (payload >> 8) & 0xFF,
           (payload >> 16) & 0xFF, payload >> 24);
  EXPECT_EQ(std::string(kStampHex) + "1AFF" + lengthHex, hex);
  EXPECT_EQ('z', pack->GetData()[10]);
  EXPECT_EQ(0, pack->GetData()[cap - 1]);
  // The kept text fills the payload except for its final zero byte at cap - 1.
  EXPECT_EQ(payload - 1, strlen(record.GetStringField(1)));

  // Several texts share the cap: the later ones keep their zero byte.
  CCyoStart two(huge.c_str(), huge.c_str());
  ASSERT_EQ(cap, two.GetPack()->GetSize());
  // The first text takes all the room, and the second shrinks to its lone zero byte.
  EXPECT_EQ(1u, two.GetPack()->GetFieldSize(2));
  EXPECT_STREQ("", two.GetStringField(2));
}

TEST_F(LogRecords, FieldAccessReadsOnlyTheFieldItself) {
  CTimeSync sync(1262304000, CTimeSync::kResetCodeClockDefault);
  EXPECT_EQ(1262304000, sync.GetIntField(1));
  // The code is the record's final byte, so this read sits right at the buffer's end.
  EXPECT_EQ(2, sync.GetIntField(2));  // the last byte of the record: no read past the buffer
  // A field number past the last gives 0 for integers and nullptr for strings.
  EXPECT_EQ(0, sync.GetIntField(3));
  EXPECT_EQ(nullptr, sync.GetStringField(3));

  CActivityExit exit(-1, CActivityExit::kReasonUser);
  EXPECT_EQ(-1, exit.GetIntField(1));
  // kReasonUser is stored as 3.
  EXPECT_EQ(3, exit.GetIntField(2));

  CHintRequest hint(5, "where");
  EXPECT_STREQ("where", hint.GetStringField(2));
  // 17 is 0x11, the type byte CHintRequest writes. The stamp is the frozen 0x0A0B0C0D.
  EXPECT_EQ(17, hint.GetType());
  EXPECT_EQ(0x0A0B0C0Du, hint.GetTimeStamp());
}

TEST_F(LogRecords, CopiesAreDeepAndClearDropsThePack) {
  CHelpRequest original("abc");
  const std::string bytes = Hex(original);

  // Copying through the base gives a separate pack with the same bytes. Clear then drops it, so
  // the type reads 0 and the original keeps its bytes.
  CLogData copy(original);
  EXPECT_EQ(bytes, Hex(copy));
  EXPECT_NE(original.GetPack(), copy.GetPack());
  copy.Clear();
  EXPECT_EQ(nullptr, copy.GetPack());
  EXPECT_EQ(0, copy.GetType());
  EXPECT_EQ(bytes, Hex(original));

  CGameExit gameExit;
  CLogData& other = gameExit;
  // Assigning through a base reference replaces the game-exit record's bytes with the help
  // request's.
  other = original;
  EXPECT_EQ(bytes, Hex(other));
  CLogData& self = other;
  other = self;
  EXPECT_EQ(bytes, Hex(other));

  // A header without a pack only stores its fields.
  CLogData bare;
  // With no pack there is nowhere to write the bytes, so only the type can be read back.
  bare.SetHeader(9, 300);
  EXPECT_EQ(9, bare.GetType());
  EXPECT_EQ(nullptr, bare.GetPack());
}

TEST_F(LogRecords, SetHeaderRestampsAndSwitchesForms) {
  CHelpRequest record("abc");
  // The clock takes microseconds, so 0x01000000 ms moves the stamp's top byte from 0A to 0B.
  Plovix::Tessel::Host::AdvanceClock(0x01000000ull * 1000);  // 0x0A0B0C0D -> 0x0B0B0C0D
  record.SetHeader(7, 300);
  // A length of 300 forces the long form, FF then 2C010000 (0x12C). The payload is kept, and the
  // next call returns to the short form.
  EXPECT_EQ("0D0C0B0B07FF2C010000" + TextHex("abc"), Hex(record));
  record.SetHeader(7, 4);
  EXPECT_EQ("0D0C0B0B0704" + TextHex("abc"), Hex(record));
}

TEST_F(LogRecords, RecordPlacedInTheDeviceSizedBlockFits) {
  // Makers written for the device ask for 20 bytes and construct the record in place.
  void* block = CLogData::operator new(20);
  ASSERT_NE(nullptr, block);
  // The block comes from CLogData's own allocator, so deleting through the base returns it there.
  // kCauseReboot is stored as 05.
  CLogData* record = new (block) CUserLogOut(CUserLogOut::kCauseReboot);
  EXPECT_EQ(std::string(kStampHex) + "040105", Hex(*record));
  delete record;
}
