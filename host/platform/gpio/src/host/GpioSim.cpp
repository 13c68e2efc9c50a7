// GPIO device seam, host side: "/dev/gpio" is a table of pins behind simulated descriptors;
// nothing real is opened.
#include <errno.h>
#include <string.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "pxgpio/Gpio.h"
#include "pxgpio/host/GpioSimControl.h"

namespace pxgpio {

namespace {
// Only the two read requests, kGetLevel and kGetPullUp, have their record copied back to the
// caller; Ioctl answers any other number with ENOTTY.
const unsigned long kSetLevel = 0x40046700, kEnableOutput = 0x40046701, kGetLevel = 0xc0046702,
                    kSetFunction = 0x40046703, kSetPullUp = 0x40046707, kGetPullUp = 0xc0046708;

// A queued failure for opens or for one request number. A `times` of 0 means nothing is queued.
struct Failure {
  int error;
  int times;  // < 0: always
};

// The whole simulated device, guarded by `lock`. Pins come into being on first touch through
// `pins[...]`, with Pin's defaults. `wires` lists each pin's neighbours, and Connect fills it in
// both directions.
struct State {
  std::mutex lock;
  std::map<uint32_t, sim::Pin> pins;
  std::vector<sim::Request> log;
  std::set<int> open;
  // Descriptors only count up. Reset leaves `next` alone, so a descriptor number is not handed out
  // twice while the process runs.
  int next = 100;  // far from the standard streams
  int opens = 0;
  Failure openFailure{0, 0};
  std::map<unsigned long, Failure> failures;
  std::map<uint32_t, std::set<uint32_t>> wires;
};
State& Get() {
  // A function-local static is initialised once, even when the first calls race.
  static State* state = new State;  // lives until exit; any thread may call
  return *state;
}

// True when a queued failure takes this call (and counts it down).
bool TakeFailure(Failure& f) {
  // For example, times 2 takes two calls and then returns to 0, and nothing more fails. A negative
  // count is never decremented, so it takes every call.
  if (f.times == 0) return false;
  if (f.times > 0) --f.times;
  return true;
}
// The level `pinWord` reads: its net's driver, else its pull-ups, else its own level.
int ReadLevel(State& s, uint32_t pinWord) {
  // A pin with no wire skips the net walk. `pins[...]` creates the pin if it is unknown, and such
  // a pin reads level 0.
  if (s.wires.count(pinWord) == 0) return s.pins[pinWord].level;
  std::set<uint32_t> net{pinWord};
  // Depth-first walk over the wires. Because `insert().second` is false for a pin already in the
  // net, loops and duplicate wires end the walk.
  std::vector<uint32_t> todo{pinWord};
  while (!todo.empty()) {
    const uint32_t w = todo.back();
    todo.pop_back();
    for (uint32_t next : s.wires[w])
      if (net.insert(next).second) todo.push_back(next);
  }
  int driven = -1;
  bool pulledUp = false;
  for (uint32_t w : net) {
    const sim::Pin& pin = s.pins[w];
    // Levels are stored as 0 or 1, so AND makes low win. For example, outputs at 1 and 0 give 1 &
    // 0 = 0.
    if (pin.outputEnable) driven = driven < 0 ? pin.level : (driven & pin.level);
    if (pin.pullUp) pulledUp = true;
  }
  if (driven >= 0) return driven;
  // A pull-up counts only when no output drives the net. Otherwise the pin reads its own level, as
  // set by kSetLevel or SetInputLevel.
  return pulledUp ? 1 : s.pins[pinWord].level;
}
}  // namespace

int Open(const char* path, int) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  // The path is checked first, so a wrong path fails with ENOENT without using up a queued open
  // failure.
  if (path == nullptr || strcmp(path, "/dev/gpio") != 0) {
    errno = ENOENT;
    return -1;
  }
  // A failed open counts neither as open nor in `opens`.
  if (TakeFailure(s.openFailure)) {
    errno = s.openFailure.error;
    return -1;
  }
  const int fd = s.next++;
  s.open.insert(fd);
  ++s.opens;
  return fd;
}

int Close(int fd) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  // Closing the same descriptor twice fails the second time with EBADF.
  if (s.open.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

int Ioctl(int fd, unsigned long request, void* record) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  // The words stay zero for a null record, so the log entry still shows a pin word and value of 0.
  uint32_t words[2] = {0, 0};
  if (record != nullptr) memcpy(words, record, sizeof(words));
  sim::Request entry{request, words[0], words[1], 0, 0};
  // The checks run in a fixed order: bad descriptor, null record, then the injected failure. A
  // queued failure is therefore used up only by a call that would otherwise have reached the pin.
  auto failure = s.failures.find(request);
  if (s.open.count(fd) == 0) {
    entry.error = EBADF;
  } else if (record == nullptr) {
    entry.error = EFAULT;
  } else if (failure != s.failures.end() && TakeFailure(failure->second)) {
    entry.error = failure->second.error;
  } else {
    // The pin is created even when the request number turns out to be unknown.
    sim::Pin& pin = s.pins[words[0]];
    switch (request) {
      case kSetLevel: pin.level = words[1] != 0; break;
      case kEnableOutput: pin.outputEnable = words[1] != 0; break;
      case kSetFunction: pin.function = static_cast<int>(words[1]); break;
      case kSetPullUp: pin.pullUp = words[1] != 0; break;
      // A level read goes through the net, while a pull-up read returns only this pin's own
      // setting.
      case kGetLevel: words[1] = static_cast<uint32_t>(ReadLevel(s, words[0])); break;
      case kGetPullUp: words[1] = static_cast<uint32_t>(pin.pullUp); break;
      default: entry.error = ENOTTY; break;
    }
    // Only successful reads write back. The log entry then records the value returned, not the
    // value the caller passed in.
    if (entry.error == 0 && (request == kGetLevel || request == kGetPullUp)) {
      memcpy(record, words, sizeof(words));
      entry.value = words[1];
    }
  }
  // Every call is logged, failed ones included. errno is changed only on failure.
  if (entry.error != 0) entry.result = -1;
  s.log.push_back(entry);
  if (entry.error != 0) errno = entry.error;
  return entry.result;
}

namespace sim {
// `next` is not reset, so descriptor numbers keep rising across tests.
void Reset() {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  s.pins.clear();
  s.log.clear();
  s.open.clear();
  s.opens = 0;
  s.openFailure = Failure{0, 0};
  s.failures.clear();
  s.wires.clear();
}

std::vector<Request> Requests() {
  std::lock_guard<std::mutex> g(Get().lock);
  return Get().log;
}

// An unknown pin reads as a default Pin and is not added to the table.
Pin GetPin(uint32_t pinWord) {
  std::lock_guard<std::mutex> g(Get().lock);
  auto it = Get().pins.find(pinWord);
  return it == Get().pins.end() ? Pin() : it->second;
}

void SetInputLevel(uint32_t pinWord, int level) {
  std::lock_guard<std::mutex> g(Get().lock);
  // This writes the same field as kSetLevel, so whichever of the two comes last wins.
  Get().pins[pinWord].level = level != 0;
}

// A set absorbs a repeated Connect, so the same wire can be added twice harmlessly.
void Connect(uint32_t a, uint32_t b) {
  std::lock_guard<std::mutex> g(Get().lock);
  Get().wires[a].insert(b);
  Get().wires[b].insert(a);
}

// This replaces any earlier queued open failure rather than adding to it.
void FailOpen(int error, int times) {
  std::lock_guard<std::mutex> g(Get().lock);
  Get().openFailure = Failure{error, times};
}

// Failures are kept per request number, and a new one replaces the previous one for that number.
void FailRequest(unsigned long request, int error, int times) {
  std::lock_guard<std::mutex> g(Get().lock);
  Get().failures[request] = Failure{error, times};
}

int OpenDescriptors() {
  std::lock_guard<std::mutex> g(Get().lock);
  return static_cast<int>(Get().open.size());
}

int Opens() {
  std::lock_guard<std::mutex> g(Get().lock);
  return Get().opens;
}
}  // namespace sim

}  // namespace pxgpio
