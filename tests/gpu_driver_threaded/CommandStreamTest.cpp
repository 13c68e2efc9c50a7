// The command stream against the simulated core: packets and trailer, buffer capacity, dirty
// blocks, the TSE upload, the full restore after a lost submission, and pacing by the
// monitor thread with completion held by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include <tg4/Command.h>
#include "WaitUntil.h"
#include "pxgpu/host/GpuSimControl.h"

namespace {

namespace sim = pxgpu::sim;
using namespace std::chrono_literals;

// reg is a byte address, already multiplied by 4, and data holds the words written starting there.
struct Packet {
  uint32_t reg;
  std::vector<uint32_t> data;
  bool operator==(const Packet& o) const { return reg == o.reg && data == o.data; }
};

// The packets of a submission, without the trailer.
std::vector<Packet> Packets(const sim::Submission& s) {
  std::vector<Packet> packets;
  // A header has 0x27F in its top 12 bits, the register's word index in bits 10 to 19, and the
  // count minus one in bits 0 to 9. For example, 0x27F05800 writes one word to 0x58. The scan
  // stops at the first word that is not such a header, such as the trailer's final 0x2FF84C00.
  for (size_t i = 0; i + 1 < s.words.size() && (s.words[i] >> 20) == 0x27F;) {
    uint32_t n = (s.words[i] & 0x3FF) + 1;
    packets.push_back({((s.words[i] >> 10) & 0x3FF) * 4,
                       std::vector<uint32_t>(s.words.begin() + i + 1, s.words.begin() + i + 1 + n)});
    i += 1 + n;
  }
  if (!packets.empty()) packets.pop_back();  // the trailer's write of 0x7000 to 0x1C
  return packets;
}

std::vector<std::pair<uint32_t, size_t>> Shape(const std::vector<Packet>& packets) {
  std::vector<std::pair<uint32_t, size_t>> shape;
  for (const Packet& p : packets) shape.emplace_back(p.reg, p.data.size());
  return shape;
}

// Packs the mode from bit 16, the table from bit 12, the record from bit 2 and k in the low bits
// onto a fixed base, matching the words the TSE upload sends.
uint32_t TseWord(int mode, int table, uint32_t record, uint32_t k) {
  return 0x75E00000u | uint32_t(mode) << 16 | uint32_t(table) << 12 | record << 2 | k;
}

class CommandStream : public ::testing::Test {
 protected:
  // Each test starts with a newly created command stream whose buffers were obtained.
  void SetUp() override {
    cmd = static_cast<EGL::Command*>(EGL::g_CommandContainer.Create());
    ASSERT_NE(nullptr, cmd);
    ASSERT_TRUE(cmd->IsValid());
  }
  void TearDown() override {
    if (cmd != nullptr) {
      // Releases any completions the test held, so that Release, which waits for the core, cannot
      // block.
      sim::HoldCompletion(false);
      EXPECT_EQ(0, cmd->Release());
    }
    // After Release returns 0, no command stream is left in the container.
    EXPECT_EQ(nullptr, EGL::g_CommandContainer.GetHead());
  }
  // Flushes and returns the one new submission.
  sim::Submission FlushOne() {
    // Counts submissions before the flush, so a flush that submits nothing or submits twice fails
    // here.
    size_t before = sim::SubmissionCount();
    cmd->Flush();
    EXPECT_EQ(before + 1, sim::SubmissionCount());
    return sim::Submissions().back();
  }
  EGL::Command* cmd = nullptr;
};

TEST_F(CommandStream, ANewContextSubmitsItsSetupAndTheTrailer) {
  sim::Submission s = FlushOne();
  // Setup writes 3 to 0x058, then the trailer writes 0x7000 to 0x01C and ends with the 0x2FF
  // header word.
  EXPECT_EQ((std::vector<uint32_t>{0x27F05800, 0x00000003, 0x27F01C00, 0x00007000, 0x2FF84C00, 0x0F00001E}), s.words);
  EXPECT_EQ(cmd->m_Queues[0].GetPhysical(), s.physical);
  EXPECT_TRUE(s.wellFormed);
  EXPECT_EQ(3u, sim::Register(0x058));
}

TEST_F(CommandStream, AnEmptyFlushSubmitsNothingAndKeepsTheBuffer) {
  FlushOne();
  // Nothing has been pushed since the last flush, so this flush submits nothing and the next
  // submission goes to buffer 1, not buffer 2.
  cmd->Flush();
  EXPECT_EQ(1u, sim::SubmissionCount());
  cmd->Push(0x060, 7);
  EXPECT_EQ(cmd->m_Queues[1].GetPhysical(), FlushOne().physical);
}

TEST_F(CommandStream, TheFullBufferIsSubmittedAutomatically) {
  FlushOne();
  // Each one-register packet is 2 words, or 8 bytes, so 4093 packets use 32744 bytes.
  for (uint32_t i = 0; i < 4093; ++i) ASSERT_EQ(1, cmd->Push(0x060, i));
  EXPECT_EQ(32744u, cmd->m_pQueue->GetUsed());
  EXPECT_EQ(1u, sim::SubmissionCount());
  EXPECT_EQ(1, cmd->Push(0x060, 4093));  // does not fit: goes into the next buffer
  ASSERT_EQ(2u, sim::SubmissionCount());
  // The automatic submission carries the 4093 two-word packets plus the 4 trailer words.
  EXPECT_EQ(4093u * 2 + 4, sim::Submissions()[1].words.size());
  EXPECT_TRUE(sim::Submissions()[1].wellFormed);
  EXPECT_EQ((std::vector<Packet>{{0x060, {4093}}}), Packets(FlushOne()));

  // The 10-bit count field allows at most 1024 data words per packet, so 8200 words are refused,
  // while exactly 1024 are accepted.
  std::vector<uint32_t> block(8200, 1);  // larger than any packet: dropped
  EXPECT_EQ(0, cmd->Push(0x100, block.data(), uint32_t(block.size() * 4)));
  EXPECT_EQ(1, cmd->Push(0x100, block.data(), 1024 * 4));
}

TEST_F(CommandStream, DirtyBlocksGoInTheirOrderFromTheGivenShadow) {
  FlushOne();
  // Each shadow register holds a tag plus its own address, so every word sent reveals which
  // register it came from.
  for (uint32_t a = 0; a < 0x880; a += 4) cmd->m_Reg[a] = 0xA0000000 | a;
  cmd->m_Reg[0x024] = 0x00010000;  // keeps bit 11 of 0x020
  cmd->m_Reg[0x020] = 0xFFFFFFFF;
  // Every block is marked dirty; bit 0x400 is among them.
  cmd->m_Dirty = 0x1FFF | 0x400;
  cmd->FlushDirty(&cmd->m_Reg);
  // Bit 0x400 stays dirty after the flush; every other dirty bit is cleared.
  EXPECT_EQ(0x400u, cmd->m_Dirty);
  std::vector<Packet> packets = Packets(FlushOne());
  const std::vector<std::pair<uint32_t, size_t>> all = {{0x070, 9},  {0x030, 3}, {0x020, 4},  {0x044, 2}, {0x03C, 2},
                                                        {0x068, 1},  {0x04C, 2}, {0x0C0, 16}, {0x200, 8}, {0x300, 16},
                                                        {0x400, 64}, {0x060, 1}, {0x05C, 1}};
  EXPECT_EQ(all, Shape(packets));
  // Because 0x024 has a select bit set, 0x020 goes out with bit 11 still set, as 0xFFFFFFFF.
  EXPECT_EQ(0xFFFFFFFFu, packets[2].data[0]);
  for (const Packet& p : packets)
    for (size_t i = 0; i < p.data.size(); ++i)
      if (p.reg != 0x020) { EXPECT_EQ(0xA0000000 | (p.reg + 4 * i), p.data[i]); }

  struct Case {
    uint32_t dirty;
    std::vector<std::pair<uint32_t, size_t>> shape;
  };
  // Bit 2 sends the first half of each of the 0x200, 0x300 and 0x400 blocks, bit 3 sends the
  // second half, and both together send them whole. Bit 0x400 alone sends nothing.
  const Case cases[] = {
      {0x40C, {{0x200, 8}, {0x300, 16}, {0x400, 64}}},
      {0x004, {{0x200, 4}, {0x300, 8}, {0x400, 32}}},
      {0x008, {{0x210, 4}, {0x320, 8}, {0x480, 32}}},
      {0x1002, {{0x0C0, 16}, {0x05C, 1}}},
      {0x400, {}},
  };
  for (const Case& c : cases) {
    cmd->m_Dirty = c.dirty;
    // After the flush, only the bits that were sent are cleared from m_Pending.
    cmd->m_Pending = 0x1FFF;
    cmd->FlushDirty(&cmd->m_Reg);
    EXPECT_EQ(c.dirty & 0x400, cmd->m_Dirty);
    EXPECT_EQ(0x1FFFu & ~c.dirty, cmd->m_Pending);
    cmd->Push(0x058, 3);  // keeps every flush non-empty
    std::vector<Packet> got = Packets(FlushOne());
    // Drops the 0x058 write pushed above, leaving only the blocks.
    got.pop_back();
    EXPECT_EQ(c.shape, Shape(got)) << std::hex << c.dirty;
  }
}

TEST_F(CommandStream, Bit11OfTheModeRegisterIsClearedWhenBothSelectBitsAreZero) {
  // With neither select bit in 0x024 set, FlushDirty clears bit 11 of 0x020 both in the shadow and
  // on the core: 0xFFF becomes 0x7FF.
  cmd->m_Reg[0x020] = 0x00000FFF;
  cmd->m_Reg[0x024] = 0x00000000;
  cmd->m_Dirty = 0x1;
  cmd->FlushDirty(&cmd->m_Reg);
  EXPECT_EQ(0x000007FFu, cmd->m_Reg[0x020]);
  FlushOne();
  EXPECT_EQ(0x000007FFu, sim::Register(0x020));
}

TEST_F(CommandStream, TheTseUploadSendsEachTableOnceAndAgainAfterAReset) {
  FlushOne();
  cmd->UpdateTSE(3);
  // A second request for the mode that is already loaded uploads nothing more.
  cmd->UpdateTSE(3);
  std::vector<Packet> packets = Packets(FlushOne());
  // Mode 3: table 1 shared with mode 2 (31 records), table 2 its own (50 records).
  std::vector<Packet> expected;
  // Each table upload writes 0 to 0x908, sends record 0 to 0x910, sends every further record to
  // 0x90C led by the table number, and ends with the table number alone.
  const std::pair<int, uint32_t> tables[] = {{2, 31}, {3, 50}};
  for (int t = 1; t <= 2; ++t) {
    auto [owner, records] = tables[t - 1];
    expected.push_back({0x908, {0}});
    expected.push_back({0x910, {TseWord(owner, t, 0, 0), TseWord(owner, t, 0, 1), TseWord(owner, t, 0, 2)}});
    for (uint32_t r = 1; r < records; ++r)
      expected.push_back(
          {0x90C, {uint32_t(t), TseWord(owner, t, r, 0), TseWord(owner, t, r, 1), TseWord(owner, t, r, 2)}});
    expected.push_back({0x90C, {uint32_t(t)}});
  }
  EXPECT_EQ(expected, packets);

  cmd->UpdateTSE(3);
  // Neither the repeated mode 3 nor the invalid 7 pushes anything, so the flush submits nothing
  // and the count stays at 2.
  cmd->UpdateTSE(7);  // not a mode
  cmd->Flush();
  EXPECT_EQ(2u, sim::SubmissionCount());
  // Resetting to no mode forgets the loaded tables, so mode 3 is uploaded again in full.
  cmd->UpdateTSE(EGL::TSE_MODE_NONE);
  cmd->UpdateTSE(3);
  EXPECT_EQ(expected, Packets(FlushOne()));
}

TEST_F(CommandStream, ALostSubmissionIsFollowedByTheWholePreviousState) {
  cmd->UpdateTSE(1);
  for (uint32_t a = 0; a < 0x880; a += 4) cmd->m_Reg[a] = 0xB0000000 | a;
  cmd->m_Reg[0x024] = 0x00030000;
  FlushOne();  // the state the core is known to hold
  for (uint32_t a = 0; a < 0x880; a += 4) cmd->m_Reg[a] = 0xC0000000 | a;
  cmd->UpdateTSE(4);
  // The simulated core answers the next submit with 0, so the flush is treated as lost, and a
  // restore follows it as the third submission.
  sim::AnswerNextSubmit(0);
  cmd->Flush();
  ASSERT_EQ(3u, sim::SubmissionCount());
  sim::Submission restore = sim::Submissions()[2];
  EXPECT_TRUE(restore.wellFormed);
  EXPECT_EQ(cmd->m_Queues[2].GetPhysical(), restore.physical);
  std::vector<Packet> packets = Packets(restore);
  // Mode 1's tables (64 + 36 records) first, then all 13 blocks (13 packets).
  ASSERT_EQ(size_t(2 + 63 + 1 + 2 + 35 + 1 + 13), packets.size());
  EXPECT_EQ(TseWord(1, 1, 0, 0), packets[1].data[0]);
  std::vector<Packet> blocks(packets.end() - 13, packets.end());
  EXPECT_EQ(0x070u, blocks.front().reg);
  for (const Packet& p : blocks)
    for (size_t i = 0; i < p.data.size(); ++i) {
      uint32_t reg = p.reg + 4 * uint32_t(i);
      // The restore carries the 0xB values flushed before the loss, not the later 0xC values.
      EXPECT_EQ(reg == 0x024 ? 0x00030000 : 0xB0000000 | reg, p.data[i]) << std::hex << reg;
    }
  // The stream goes on in the buffer after the restore, and the pacing still holds.
  cmd->Push(0x060, 1);
  // The next buffer in turn, buffer 3, comes after the restore's buffer 2.
  EXPECT_EQ(cmd->m_Queues[3].GetPhysical(), FlushOne().physical);
  cmd->Finish();
}

TEST_F(CommandStream, RenderAndBlitPushTheirCommandRegisters) {
  for (uint32_t a = 0x010; a < 0x020; a += 4) cmd->m_Reg[a] = a * 3;
  for (uint32_t a = 0x280; a < 0x2A8; a += 4) cmd->m_Reg[a] = a * 5;
  cmd->Render();
  cmd->Blit();
  std::vector<Packet> packets = Packets(FlushOne());
  ASSERT_EQ(4u, packets.size());
  // The 0x058 packet is the new context's setup. Render sends 0x010 to 0x01C as one packet and
  // Blit sends 0x280 to 0x2A4 as another, followed by a 0x7000 write to 0x01C, separate from the
  // trailer's own.
  EXPECT_EQ((std::vector<std::pair<uint32_t, size_t>>{{0x058, 1}, {0x010, 4}, {0x280, 10}, {0x01C, 1}}),
            Shape(packets));
  EXPECT_EQ(0x2A4u * 5, sim::Register(0x2A4));
  EXPECT_EQ(0x7000u, packets[3].data[0]);
}

TEST_F(CommandStream, TheWriterRunsAtMostThreeBuffersAheadOfTheCore) {
  sim::HoldCompletion(true);
  for (int i = 0; i < 3; ++i) {
    cmd->Push(0x060, i);
    cmd->Flush();
  }
  cmd->Push(0x060, 3);
  // Three submissions are outstanding, so the fourth flush must wait until one completes.
  auto fourth = std::async(std::launch::async, [this] { cmd->Flush(); });
  EXPECT_EQ(std::future_status::timeout, fourth.wait_for(50ms));
  EXPECT_EQ(3u, sim::SubmissionCount());
  sim::ReleaseCompletions(1);
  ASSERT_EQ(std::future_status::ready, fourth.wait_for(pxtest::kHangCap));
  EXPECT_EQ(4u, sim::SubmissionCount());

  // Finish returns only when all four submissions have completed: releasing 3 leaves it waiting,
  // and releasing the fourth lets it return.
  auto finish = std::async(std::launch::async, [this] { cmd->Finish(); });
  EXPECT_EQ(std::future_status::timeout, finish.wait_for(50ms));
  sim::ReleaseCompletions(2);
  EXPECT_EQ(std::future_status::timeout, finish.wait_for(50ms));
  sim::ReleaseCompletions(1);
  ASSERT_EQ(std::future_status::ready, finish.wait_for(pxtest::kHangCap));
  EXPECT_EQ(4u, sim::CompletedCount());
}

// Set by a probe's destructor, so a test can see whether the command stream still holds the
// memory.
bool g_memoryGone = false;
class ProbeMemory : public EGL::Memory {
 public:
  ProbeMemory() { g_memoryGone = false; }  // each probe's own going, not an earlier test's
  ~ProbeMemory() override { g_memoryGone = true; }
};

TEST_F(CommandStream, LinkedMemoryLivesUntilTheCoreHasFinished) {
  sim::HoldCompletion(true);
  auto* memory = new ProbeMemory;
  ASSERT_EQ(1, memory->Alloc(256, 64));
  cmd->LinkMemory(memory);
  // A null link is accepted and adds nothing.
  cmd->LinkMemory(nullptr);
  EXPECT_EQ(1, memory->Release());  // the command's reference remains
  cmd->Flush();
  EXPECT_TRUE(sim::WaitForSubmissions(1, pxtest::kHangCapMs));
  // The submission is outstanding while completion is held, so the linked memory must still exist.
  EXPECT_FALSE(g_memoryGone);
  sim::ReleaseCompletions(1);
  cmd->Finish();
  EXPECT_TRUE(g_memoryGone);
}

TEST_F(CommandStream, AnAutomaticSubmissionLeavesTheReferencesToTheNextFlush) {
  auto* memory = new ProbeMemory;
  ASSERT_EQ(1, memory->Alloc(64, 4));
  cmd->LinkMemory(memory);
  memory->Release();
  // 4093 packets fill a buffer, so 4100 pushes cause exactly one automatic submission.
  for (uint32_t i = 0; i < 4100; ++i) cmd->Push(0x060, i);  // one automatic submission
  ASSERT_TRUE(sim::WaitForCompleted(1, pxtest::kHangCapMs));
  // The automatic submission has completed, but the memory's reference stays until the next
  // explicit flush or Finish.
  EXPECT_FALSE(g_memoryGone);
  cmd->Finish();
  EXPECT_TRUE(g_memoryGone);
}

TEST(CommandStreamSetup, WithoutItsBuffersTheStreamRefusesWork) {
  // Refusing the first allocation leaves the stream without its buffers, so IsValid is false and
  // each later call must do nothing.
  sim::RefuseAllocation(1);  // the first buffer's block
  auto* cmd = static_cast<EGL::Command*>(EGL::g_CommandContainer.Create());
  EXPECT_FALSE(cmd->IsValid());
  EXPECT_EQ(0, cmd->Push(0x060, 1));
  cmd->Flush();
  cmd->Finish();
  EXPECT_EQ(0u, sim::SubmissionCount());
  // Release still returns 0 and tears the stream down, even though it is invalid.
  EXPECT_EQ(0, cmd->Release());
}

TEST(CommandStreamSetup, DestructionStopsTheMonitorAndClosesTheDevice) {
  int before = sim::OpenDescriptorCount();
  for (int i = 0; i < 3; ++i) {
    auto* cmd = static_cast<EGL::Command*>(EGL::g_CommandContainer.Create());
    cmd->Push(0x060, 1);
    EXPECT_EQ(0, cmd->Release());  // finishes, stops and joins its monitor thread
  }
  EXPECT_EQ(3u, sim::SubmissionCount());  // setup and push in one buffer, flushed by Finish
  EXPECT_EQ(3u, sim::CompletedCount());
  EXPECT_EQ(before + 2, sim::OpenDescriptorCount());  // the heap's two devices stay open
}

}  // namespace
