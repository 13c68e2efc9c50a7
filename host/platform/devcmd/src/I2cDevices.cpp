// The "i2c-ctl" fake: register files per (bus, address), attachable devices, a transfer log.
#include "pxos/host/I2cDevices.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "CommandWords.h"
#include "pxos/FileSystem.h"
#include "pxos/host/CommandControl.h"

namespace pxos {
namespace i2c {

namespace {
using devcmd::Words;
using devcmd::WriteDeviceFile;

// Exit status for any line that does not parse; it is returned before any failure injection is
// consumed.
const int kI2cUsage = 2;
const char kBusPrefix[] = "/dev/i2c-";
// Largest byte count a single "rb" may ask for.
const long kMaxCount = 256;

// A device with 256 byte registers, all zero at start; reads and writes never fail. Reads wrap
// like writes, so reading 3 bytes at register 0xFE returns registers 0xFE, 0xFF and 0x00.
class RegisterFile : public Device {
 public:
  bool Write(uint8_t reg, const std::vector<uint8_t>& bytes) override {
    for (uint8_t b : bytes) mRegs[reg++] = b;  // wraps at 256 as the register pointer does
    return true;
  }
  bool Read(uint8_t reg, size_t count, std::vector<uint8_t>& out) override {
    for (size_t i = 0; i < count; ++i) out.push_back(mRegs[reg++]);
    return true;
  }
  uint8_t mRegs[256] = {};
};

// All i2c state behind one lock, keyed by (bus, address). A register file is made on first touch.
// An attached device takes precedence over the file at the same key. `transfers` logs only
// transfers that succeeded.
struct BusState {
  std::mutex lock;
  std::map<std::pair<int, int>, std::shared_ptr<RegisterFile>> files;
  std::map<std::pair<int, int>, std::shared_ptr<Device>> attached;
  std::vector<Transfer> transfers;
  int failures = 0;
  int failCode = 1;
};
BusState& Bus() {
  static BusState* state = new BusState;  // lives until exit; fakes run on any thread
  return *state;
}

// Creates a zeroed file when none exists, so an untouched address reads as zeros.
RegisterFile& FileAt(BusState& s, int bus, int address) {
  std::shared_ptr<RegisterFile>& f = s.files[{bus, address}];
  if (!f) f = std::make_shared<RegisterFile>();
  return *f;
}

// The attached device wins, and the register file underneath stays as it was.
Device& DeviceAt(BusState& s, int bus, int address) {
  auto it = s.attached.find({bus, address});
  if (it != s.attached.end()) return *it->second;
  return FileAt(s, bus, address);
}

// A whole word as a number of C syntax within [0, max]; false otherwise.
bool Number(const std::string& word, long max, long& value) {
  // strtol would accept a leading sign, so signs are refused here. Base 0 takes "0x1f", octal
  // "017" and "31" alike. The whole word must be used: "0x80" fails as an address because it
  // exceeds 0x7f.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  value = strtol(word.c_str(), &end, 0);
  return errno == 0 && *end == '\0' && value >= 0 && value <= max;
}

// Parses "i2c-ctl /dev/i2c-B wb ADDR REG BYTE..." or "i2c-ctl /dev/i2c-B rb ADDR REG COUNT [>
// /path]" and returns the tool's exit status. Six words are the minimum, so a write always carries
// at least one byte.
int RunI2cLine(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.size() < 6 || w[1].compare(0, sizeof(kBusPrefix) - 1, kBusPrefix) != 0) return kI2cUsage;
  long bus = 0, address = 0, reg = 0;
  if (!Number(w[1].substr(sizeof(kBusPrefix) - 1), 255, bus) || !Number(w[3], 0x7f, address) ||
      !Number(w[4], 0xff, reg))
    return kI2cUsage;
  BusState& s = Bus();
  // A unique_lock, so the lock can be dropped before the output file is written.
  std::unique_lock<std::mutex> g(s.lock);
  if (w[2] == "wb") {
    std::vector<uint8_t> bytes;
    // Every byte word is checked before the failure counter is touched, so a malformed line never
    // uses up an injected failure.
    for (size_t i = 5; i < w.size(); ++i) {
      long b = 0;
      if (!Number(w[i], 0xff, b)) return kI2cUsage;
      bytes.push_back(static_cast<uint8_t>(b));
    }
    // An injected failure happens after parsing, and the failed transfer is not logged.
    if (s.failures > 0) {
      --s.failures;
      return s.failCode;
    }
    if (!DeviceAt(s, bus, address).Write(static_cast<uint8_t>(reg), bytes)) return 1;
    s.transfers.push_back(Transfer{int(bus), int(address), true, int(reg), bytes});
    return 0;
  }
  long count = 0;
  const bool redirected = w.size() == 8 && w[6] == ">" && !w[7].empty() && w[7][0] == '/';
  // The count must be 1..256. The trailing words must be exactly nothing or "> /absolute/path".
  if (w[2] != "rb" || !(w.size() == 6 || redirected) || !Number(w[5], kMaxCount, count) || count == 0) return kI2cUsage;
  if (s.failures > 0) {
    --s.failures;
    return s.failCode;
  }
  std::vector<uint8_t> bytes;
  if (!DeviceAt(s, bus, address).Read(static_cast<uint8_t>(reg), static_cast<size_t>(count), bytes)) return 1;
  s.transfers.push_back(Transfer{int(bus), int(address), false, int(reg), bytes});
  // The device and the log are done with, so the file write runs without the bus lock.
  g.unlock();
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char word[8];
    // Bytes 0x12 and 0xab become "0x12 0xab".
    snprintf(word, sizeof(word), i == 0 ? "0x%02x" : " 0x%02x", bytes[i]);
    text += word;
  }
  text += "\n";
  if (redirected && !WriteDeviceFile(w[7], text)) return 1;
  return 0;
}
}  // namespace

// Drops every register file, attachment, logged transfer and pending failure, then routes "i2c-ctl
// " lines to RunI2cLine.
void InstallI2cCtl() {
  {
    BusState& s = Bus();
    std::lock_guard<std::mutex> g(s.lock);
    s.files.clear();
    s.attached.clear();
    s.transfers.clear();
    s.failures = 0;
  }
  commands::InstallFake("i2c-ctl ", [](const std::string& line) { return commands::ExitStatus(RunI2cLine(line)); });
}

// Passing a null device detaches, so the register file at that address shows through again.
void Attach(int bus, int address, std::shared_ptr<Device> device) {
  std::lock_guard<std::mutex> g(Bus().lock);
  if (device)
    Bus().attached[{bus, address}] = std::move(device);
  else
    Bus().attached.erase({bus, address});
}

// Always reads the register file, even under an attached device. The register is masked to its low
// byte, so 0x1FF reads 0xFF.
uint8_t Register(int bus, int address, int reg) {
  std::lock_guard<std::mutex> g(Bus().lock);
  return FileAt(Bus(), bus, address).mRegs[reg & 0xff];
}

void SetRegister(int bus, int address, int reg, uint8_t value) {
  std::lock_guard<std::mutex> g(Bus().lock);
  FileAt(Bus(), bus, address).mRegs[reg & 0xff] = value;
}

// Returns a copy, taken under the lock.
std::vector<Transfer> Transfers() {
  std::lock_guard<std::mutex> g(Bus().lock);
  return Bus().transfers;
}

// The next `times` well-formed reads or writes return `code` instead of running.
void FailI2cCtl(int times, int code) {
  std::lock_guard<std::mutex> g(Bus().lock);
  Bus().failures = times;
  Bus().failCode = code;
}

}  // namespace i2c
}  // namespace pxos
