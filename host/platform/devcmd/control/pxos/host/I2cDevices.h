// Host only: the "i2c-ctl" tool and the devices on its buses. Lines it answers:
//   i2c-ctl /dev/i2c-<bus> wb <address> <register> <byte>...        writes the bytes from <register> on
//   i2c-ctl /dev/i2c-<bus> rb <address> <register> <count> [> <file>] reads <count> bytes
// Numbers take C syntax ("0x0B", "8"). A read prints its bytes as "0x%02x" words separated by
// one blank, ending in a newline, into <file> of the device root when redirected. Every address
// holds a register file of 256 bytes (zero at first, auto-incrementing, wrapping) unless a test
// attaches a device of its own there. A malformed line exits 2, a refused transfer 1.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "pxos/Export.h"

namespace pxos {
namespace i2c {

// A device that answers the tool at one (bus, address); called under the fake's lock, on the
// thread that runs the command.
class Device {
 public:
  virtual ~Device() = default;
  // The bytes of one "wb" line; false refuses the transfer.
  virtual bool Write(uint8_t reg, const std::vector<uint8_t>& bytes) = 0;
  // `count` bytes for one "rb" line into `out`; false refuses the transfer.
  virtual bool Read(uint8_t reg, size_t count, std::vector<uint8_t>& out) = 0;
};

// Installs "i2c-ctl" on the command runner with empty register files and no attached devices
// (InstallFactoryTools does this too).
PXOS_API void InstallI2cCtl();
// Puts `device` at (bus, address) in place of its register file; nullptr takes it away again.
PXOS_API void Attach(int bus, int address, std::shared_ptr<Device> device);

// The register files.
PXOS_API uint8_t Register(int bus, int address, int reg);
PXOS_API void SetRegister(int bus, int address, int reg, uint8_t value);

// Every transfer the tool made, in order, attached devices' too.
struct Transfer {
  int bus;
  int address;
  bool write;
  int reg;
  std::vector<uint8_t> bytes;  // written, or read back
};
PXOS_API std::vector<Transfer> Transfers();

// The next `times` lines fail with `code` and touch no device.
PXOS_API void FailI2cCtl(int times, int code = 1);

}  // namespace i2c
}  // namespace pxos
