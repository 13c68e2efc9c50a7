// Host only: the simulated graphics core behind "/dev/ogl_tg4". A submitted buffer is read
// from simulated memory and its register-write packets are applied to a register file, up to
// the four trailer words; submit and poll answer as the test scripts them.
#include <errno.h>

#include <chrono>

#include "SimState.h"

namespace pxgpu {
namespace sim {

namespace {
// Any other request number on the core node gets ENOTTY.
constexpr unsigned long kSubmit = 0x30000001;
constexpr unsigned long kPoll = 0x30000002;
// 32768 bytes is 8192 words. A buffer is never parsed past this, even in a larger block.
constexpr uint32_t kMaxWords = 32768 / 4;

// Little-endian. The cast on the top byte keeps the shift by 24 out of signed int.
uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

Submission Parse(State& s, uint32_t physical) {
  Submission sub;
  sub.physical = physical;
  uint32_t offset = 0;
  // The buffer must start at least 4 bytes inside a live block. Otherwise the submission comes
  // back empty and not well-formed.
  Block* block = FindBlock(s, physical, 4, &offset);
  if (block == nullptr) return sub;
  uint32_t available = (block->size - offset) / 4;
  if (available > kMaxWords) available = kMaxWords;
  const uint8_t* base = block->bytes.get() + offset;
  uint32_t i = 0;
  while (i < available) {
    uint32_t header = Word(base + 4 * i);
    sub.words.push_back(header);
    // For the trailer to count, the word after this one must match and the last register write
    // must have been (0x1C, 0x7000). The second word is recorded even when it does not match.
    if (header == 0x2FF84C00) {
      bool trailer = i + 1 < available && Word(base + 4 * (i + 1)) == 0x0F00001E && sub.writes.size() > 0 &&
                     sub.writes.back() == std::make_pair(0x1Cu, 0x7000u);
      if (i + 1 < available) sub.words.push_back(Word(base + 4 * (i + 1)));
      sub.wellFormed = trailer;
      return sub;
    }
    // Any other header ends the parse without a trailer, so the submission is not well-formed.
    if ((header >> 20) != 0x27F) return sub;
    // Example: header 0x27F00402 has word index 1, which gives register 0x004, and count 2+1 = 3.
    // It writes 0x004, 0x008 and 0x00C.
    uint32_t reg = ((header >> 10) & 0x3FF) * 4;
    uint32_t count = (header & 0x3FF) + 1;
    // A packet running past the end is dropped whole, before any of its writes are applied.
    if (i + 1 + count > available) return sub;
    for (uint32_t k = 0; k < count; ++k) {
      uint32_t value = Word(base + 4 * (i + 1 + k));
      sub.words.push_back(value);
      uint32_t address = reg + 4 * k;
      sub.writes.emplace_back(address, value);
      // Writes at or beyond 0x1000 still appear in `writes` but do not touch the register file.
      if (address < 0x1000) s.registers[address / 4] = value;
    }
    i += 1 + count;
  }
  return sub;
}
}  // namespace

// Called with the lock held. Every submit is recorded and answered, including a malformed one,
// which is also counted in badRequests.
int CoreIoctl(State& s, unsigned long request, uintptr_t arg) {
  if (request == kSubmit) {
    Submission sub = Parse(s, uint32_t(arg));
    if (!sub.wellFormed) ++s.stats.badRequests;
    sub.answer = 1;
    // Queued answers are used first in, first out, one per submit.
    if (!s.answers.empty()) {
      sub.answer = s.answers.front();
      s.answers.pop_front();
    }
    int answer = sub.answer;
    s.submissions.push_back(std::move(sub));
    return answer;
  }
  if (request == kPoll) {
    if (s.completed >= s.submissions.size()) return 0;  // nothing outstanding
    // While held, a poll answers busy (1) until the released count exceeds the completed count.
    if (s.held && s.completed >= s.released) return 1;
    // Each poll that finishes completes one submission and returns 0.
    ++s.completed;
    return 0;
  }
  errno = ENOTTY;
  return -1;
}

std::vector<Submission> Submissions() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.submissions;
}

size_t SubmissionCount() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.submissions.size();
}

// `changed` is notified after each core request and by ResetRecords. The predicate makes the wait
// ignore spurious wakeups, and the predicate's final value is returned at timeout.
bool WaitForSubmissions(size_t count, int timeoutMs) {
  State& s = Get();
  std::unique_lock<std::mutex> guard(s.lock);
  return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return s.submissions.size() >= count; });
}

uint32_t Register(uint32_t address) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  // Addresses outside the register file read as 0.
  return address < 0x1000 ? s.registers[address / 4] : 0;
}

void AnswerNextSubmit(int answer) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  s.answers.push_back(answer);
}

void HoldCompletion(bool hold) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  s.held = hold;
  // Releases count from the moment of holding. Example: with 2 completed, holding and then
  // ReleaseCompletions(1) lets the next poll complete a third, and the poll after that is busy.
  s.released = s.completed;
}

void ReleaseCompletions(uint32_t count) {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  // No notification is sent here; waiters see the change only after a later poll.
  s.released += count;
}

uint32_t CompletedCount() {
  State& s = Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.completed;
}

bool WaitForCompleted(uint32_t count, int timeoutMs) {
  State& s = Get();
  std::unique_lock<std::mutex> guard(s.lock);
  return s.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return s.completed >= count; });
}

}  // namespace sim
}  // namespace pxgpu
