// Input event device seam, host side: devices are names and event queues behind simulated
// descriptors; nothing real is opened.
#include <errno.h>
#include <linux/input.h>
#include <string.h>

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>

#include "Plovix/Tessel/Host/CoreState.h"
#include "pxinput/Input.h"
#include "pxinput/host/InputSimControl.h"

namespace pxinput {

namespace {
// One unit of a device's queue: either a single input_event, which a read may join with the events
// after it, or raw bytes that are always read by themselves; readyUsecs is in microseconds.
struct Chunk {
  std::string bytes;
  uint64_t readyUsecs;
  bool alone;  // read on its own
};
// times counts the failures still to come; at zero or below the device answers normally.
struct Failure {
  int error = 0;
  int times = 0;
};
struct Device {
  std::string name;
  std::deque<Chunk> queue;
  Failure nameFailure, selectFailure;
};
// Every call takes this one mutex. next only grows, and Reset does not rewind it, so a descriptor
// number is never handed out twice.
struct State {
  std::mutex lock;
  std::map<int, Device> devices;
  std::map<int, int> open;  // descriptor -> device number
  std::vector<int> attempts;
  int next = 200;
};
State& Get() {
  static State* state = new State;  // lives until exit; any thread may call
  return *state;
}

// Uses up one armed failure, returning true only while one was left.
bool Take(Failure& f) {
  if (f.times <= 0) return false;
  --f.times;
  return true;
}

// The device behind an open descriptor, or null with errno set.
Device* Lookup(State& s, int fd) {
  auto it = s.open.find(fd);
  if (it == s.open.end()) {
    errno = EBADF;
    return nullptr;
  }
  // Reset clears devices and open together, so the device a descriptor names is always still in
  // the map.
  return &s.devices[it->second];
}

bool Ready(const Device& d) {
  // Only the front chunk counts, so a later chunk with an earlier time still waits behind it.
  return !d.queue.empty() && d.queue.front().readyUsecs <= Plovix::Tessel::Host::NowUSecs();
}
}  // namespace

int Open(const char* path) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  int number = -1;
  char tail = 0;
  // The trailing %c makes sscanf return 2 when anything follows the number: "/dev/input/event3"
  // gives 1 and number 3, "/dev/input/event3x" gives 2 and ENOENT.
  if (path == nullptr || sscanf(path, "/dev/input/event%d%c", &number, &tail) != 1 || number < 0) {
    errno = ENOENT;
    return -1;
  }
  // Well-formed paths are recorded before the device check, so opens of unknown devices appear
  // too.
  s.attempts.push_back(number);
  if (s.devices.count(number) == 0) {
    errno = ENOENT;
    return -1;
  }
  const int fd = s.next++;
  s.open[fd] = number;
  return fd;
}

int Close(int fd) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  // A second close of the same descriptor finds nothing to erase and fails with EBADF.
  if (s.open.erase(fd) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

int GetName(int fd, char* name, unsigned size) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  Device* d = Lookup(s, fd);
  if (d == nullptr) return -1;
  if (name == nullptr) {
    errno = EFAULT;
    return -1;
  }
  // A bad descriptor or a null buffer fails first and leaves an armed failure untouched.
  if (Take(d->nameFailure)) {
    errno = d->nameFailure.error;
    return -1;
  }
  if (size == 0) return 0;
  // As the kernel: at most size bytes, the terminator among them when it fits.
  const size_t n = d->name.size() + 1 < size ? d->name.size() + 1 : size;
  // For the name "Pad", a size of 8 copies 4 bytes including the terminator and returns 4, while a
  // size of 3 copies "Pad" with no terminator.
  memcpy(name, d->name.c_str(), n);
  return static_cast<int>(n);
}

int WaitReadable(int fd, struct timeval* timeout) {
  {
    State& s = Get();
    std::lock_guard<std::mutex> g(s.lock);
    Device* d = Lookup(s, fd);
    if (d == nullptr) return -1;
    if (Take(d->selectFailure)) {
      errno = d->selectFailure.error;
      return -1;
    }
    if (Ready(*d)) return 1;
  }
  // Nothing yet: time passes (virtual time in tests), as it does for a polling loop on the device.
  unsigned long waitMs = 1;
  // The lock is released before sleeping, so tests can queue events meanwhile. A null or negative
  // timeout waits 1 ms, {0, 500} rounds to 0 and also waits 1 ms, and {2, 1500} waits 2001 ms.
  if (timeout != nullptr && timeout->tv_sec >= 0 && timeout->tv_usec >= 0)
    waitMs = static_cast<unsigned long>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000);
  Plovix::Tessel::Host::SleepMSecs(waitMs > 0 ? waitMs : 1);
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  // The descriptor may have been closed during the sleep, so it is looked up again.
  Device* d = Lookup(s, fd);
  if (d == nullptr) return -1;
  return Ready(*d) ? 1 : 0;
}

long Read(int fd, void* buffer, unsigned long size) {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  Device* d = Lookup(s, fd);
  if (d == nullptr) return -1;
  if (buffer == nullptr) {
    errno = EFAULT;
    return -1;
  }
  if (!Ready(*d)) {
    errno = EAGAIN;
    return -1;
  }
  unsigned long n = 0;
  char* out = static_cast<char*>(buffer);
  // A raw chunk longer than `size` is cut short and its rest is dropped.
  if (d->queue.front().alone) {
    // This is a copy because pop_front destroys the chunk.
    const std::string bytes = d->queue.front().bytes;
    d->queue.pop_front();
    n = bytes.size() < size ? bytes.size() : size;
    memcpy(out, bytes.data(), n);
    return static_cast<long>(n);
  }
  // Only whole events are taken. With room for two and a half events, two are copied and the third
  // waits for the next read.
  while (Ready(*d) && !d->queue.front().alone && n + d->queue.front().bytes.size() <= size) {
    const std::string& bytes = d->queue.front().bytes;
    memcpy(out + n, bytes.data(), bytes.size());
    n += bytes.size();
    d->queue.pop_front();
  }
  // This happens only when the first ready event is larger than `size`.
  if (n == 0) {
    errno = EINVAL;  // the kernel's answer to a buffer smaller than one event
    return -1;
  }
  return static_cast<long>(n);
}

namespace sim {
void Reset() {
  State& s = Get();
  std::lock_guard<std::mutex> g(s.lock);
  s.devices.clear();
  s.open.clear();
  s.attempts.clear();
}

void AddDevice(int number, const std::string& name) {
  std::lock_guard<std::mutex> g(Get().lock);
  // Naming an existing number renames it and keeps its queue. QueueEvent, QueueBytes and the Fail
  // calls also create an unnamed device that Open will accept.
  Get().devices[number].name = name;
}

void QueueEvent(int number, uint16_t type, uint16_t code, int32_t value, uint64_t atMsecs) {
  struct input_event e;
  // The time fields stay zero.
  memset(&e, 0, sizeof(e));
  e.type = type;
  e.code = code;
  e.value = value;
  std::lock_guard<std::mutex> g(Get().lock);
  Get().devices[number].queue.push_back(
      Chunk{std::string(reinterpret_cast<const char*>(&e), sizeof(e)), atMsecs * 1000u, false});
}

void QueueBytes(int number, const std::string& bytes, uint64_t atMsecs) {
  std::lock_guard<std::mutex> g(Get().lock);
  Get().devices[number].queue.push_back(Chunk{bytes, atMsecs * 1000u, true});
}

void FailName(int number, int error, int times) {
  std::lock_guard<std::mutex> g(Get().lock);
  // This replaces any pending failure, and times 0 disarms it.
  Get().devices[number].nameFailure = Failure{error, times};
}

void FailSelect(int number, int error, int times) {
  std::lock_guard<std::mutex> g(Get().lock);
  Get().devices[number].selectFailure = Failure{error, times};
}

std::vector<int> OpenAttempts() {
  std::lock_guard<std::mutex> g(Get().lock);
  return Get().attempts;
}

int OpenDescriptors() {
  std::lock_guard<std::mutex> g(Get().lock);
  return static_cast<int>(Get().open.size());
}
}  // namespace sim

}  // namespace pxinput
