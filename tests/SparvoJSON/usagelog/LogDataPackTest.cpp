// CLogDataPack: field layout, resizing, bounds and copies.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <SparvoJSON/LogDataPack.h>
#include "usagelog/LogDataTestSupport.h"

using logtest::Hex;

namespace {
// Builds each field's offset by subtracting field 0's address, so it depends on all fields sitting
// back to back in one buffer. For example, sizes {6, 0, 4} give {0, 6, 7}.
std::vector<uint32_t> Offsets(const CLogDataPack& pack) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < pack.GetFieldCount(); ++i)
    out.push_back(static_cast<uint32_t>(pack.GetField(i) - pack.GetField(0)));
  return out;
}
}  // namespace

TEST(LogDataPack, LayoutFromSizes) {
  const unsigned long sizes[] = {6, 0, 4};
  CLogDataPack pack(3, sizes);
  // A zero size still takes one byte, so the total is 6 + 1 + 4 = 11 and the pack starts as 22 hex
  // zeros.
  EXPECT_EQ(11u, pack.GetSize());
  EXPECT_EQ((std::vector<uint32_t>{0, 6, 7}), Offsets(pack));
  EXPECT_EQ(std::string(22, '0'), Hex(pack.GetData(), pack.GetSize()));
  // An index equal to the field count is past the end and yields nullptr.
  EXPECT_EQ(nullptr, pack.GetField(3));

  // No sizes or no count: one field of one byte.
  for (CLogDataPack* p : {new CLogDataPack(0, sizes), new CLogDataPack(2, nullptr)}) {
    EXPECT_EQ(1u, p->GetFieldCount());
    EXPECT_EQ(1u, p->GetSize());
    delete p;
  }
}

TEST(LogDataPack, SetFieldResizesAndMovesLaterFields) {
  const unsigned long sizes[] = {2, 1, 2};
  CLogDataPack pack(3, sizes);
  const unsigned char tail[] = {0xAA, 0xBB};
  // Both writes change only field sizes, so field 2 moves from offset 3 (2 + 1) to offset 8 (2 +
  // 6) and keeps its bytes.
  pack.SetField(2, tail, 2);
  pack.SetField(1, "hello", 0);  // text: grows to 6 bytes with its zero byte
  EXPECT_EQ(
      "0000"
      "68656C6C6F00"
      "AABB",
      Hex(pack.GetData(), pack.GetSize()));
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 8}), Offsets(pack));

  const unsigned char one[] = {0x11};
  pack.SetField(1, one, 1);  // shrinks back
  EXPECT_EQ(
      "0000"
      "11"
      "AABB",
      Hex(pack.GetData(), pack.GetSize()));

  // Out of range index and null bytes change nothing.
  pack.SetField(3, one, 1);
  // A null source leaves both the size and the bytes as they were.
  pack.SetField(0, nullptr, 1);
  EXPECT_EQ(
      "0000"
      "11"
      "AABB",
      Hex(pack.GetData(), pack.GetSize()));

  // A value taken from the pack itself survives the rebuild.
  pack.SetField(0, pack.GetField(1), 3);
  EXPECT_EQ(
      "11AABB"
      "11"
      "AABB",
      Hex(pack.GetData(), pack.GetSize()));
  // The 8 bytes give 3 + 8 + 2 = 13 in all, and the six bytes past the source come out as zeros.
  pack.SetField(1, pack.GetField(2), 8);  // only 2 bytes lie behind it: the rest is zero
  EXPECT_EQ(
      "11AABB"
      "AABB000000000000"
      "AABB",
      Hex(pack.GetData(), pack.GetSize()));
}

TEST(LogDataPack, SizesAreHeldToTheCap) {
  const uint32_t cap = CLogDataPack::kMaxSize;
  const unsigned long sizes[] = {ULONG_MAX, ULONG_MAX, 4};
  CLogDataPack pack(3, sizes);
  // Field 0 is cut so the total meets the cap. Fields 1 and 2 each keep one byte, so field 2's
  // requested 4 bytes become 1.
  EXPECT_EQ(cap, pack.GetSize());
  EXPECT_EQ(cap - 2, pack.GetFieldSize(0));
  EXPECT_EQ(1u, pack.GetFieldSize(1));
  EXPECT_EQ(1u, pack.GetFieldSize(2));

  const unsigned long small[] = {4, 4};
  CLogDataPack grown(2, small);
  std::vector<unsigned char> big(cap + 100, 0x5A);
  // The source vector holds cap + 100 bytes, so reading up to the cap stays inside it. Field 1
  // keeps its 4 bytes, which leaves field 0 with cap - 4.
  grown.SetField(0, big.data(), ULONG_MAX);
  EXPECT_EQ(cap, grown.GetSize());
  EXPECT_EQ(4u, grown.GetFieldSize(1));
}

TEST(LogDataPack, CopiesAreDeep) {
  const unsigned long sizes[] = {1, 1};
  CLogDataPack pack(2, sizes);
  pack.SetField(1, "ab", 0);
  // The change to the copy must not reach the original's buffer.
  CLogDataPack copy(pack);
  const unsigned char x[] = {0x7F};
  copy.SetField(0, x, 1);
  EXPECT_EQ(
      "00"
      "616200",
      Hex(pack.GetData(), pack.GetSize()));
  EXPECT_EQ(
      "7F"
      "616200",
      Hex(copy.GetData(), copy.GetSize()));

  CLogDataPack assigned(1, sizes);
  // Assignment replaces a one-field pack with the two-field layout.
  assigned = copy;
  EXPECT_EQ(
      "7F"
      "616200",
      Hex(assigned.GetData(), assigned.GetSize()));
  CLogDataPack& self = assigned;
  // Self-assignment must keep both the field count and the bytes.
  assigned = self;
  EXPECT_EQ(2u, assigned.GetFieldCount());
  EXPECT_EQ(
      "7F"
      "616200",
      Hex(assigned.GetData(), assigned.GetSize()));
}
