// Host only: the optical touch controller on I2C bus 0 at address 0x50, behind
// the "i2c-ctl" fake (pxos/host/I2cDevices.h). A command frame written to
// register 0 ("0xee <length> <id>
// [<axis>]") queues its response; a 2-byte read gives the next frame's start
// ("0xee <length>", or 0xff 0x00 when nothing is pending) and the following
// read of that length its body, whose first byte is the response id. Right
// after power-up one frame of id 0x07 is pending. Responses: command 0x01 ->
// 0x01; status 0x1e -> firmware major, minor, build, revision (16 bits each,
// little-endian); 0x20 <axis> -> levels 0x1c: axis, 2 x LEDs, then per LED its
// two 4-bit levels in one byte and two photodiode readings; 0x21 <axis> ->
// open/short 0x21: axis, 2 x LEDs, then the bit field (photodiode open,
// photodiode short, LED short, LED open). Firmware 4 and later has 16 X and 10
// Y LEDs with 17 and 11 photodiodes; earlier ones 17 and 9 with 18 and 10.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "pxos/Export.h"
#include "pxos/host/I2cDevices.h"

namespace pxos {
namespace i2c {

class PXOS_API OpticalController : public Device {
 public:
  explicit OpticalController(int firmwareMajor);

  bool Write(uint8_t reg, const std::vector<uint8_t>& bytes) override;
  bool Read(uint8_t reg, size_t count, std::vector<uint8_t>& out) override;

  // Set before the test runs (the fake's lock is not taken here).
  void SetFirmware(int major, int minor, int build, int revision);
  // The open/short bits of an axis (0 X, 1 Y), by their position in the axis'
  // bit field.
  void SetOpenShortBits(int axis, const std::vector<int>& bits);
  // LED i of an axis: levels (level >> 4, level & 15) and readings a and b.
  void SetLED(int axis, int led, uint8_t level, uint8_t readingA, uint8_t readingB);
  // A frame after those pending (another id, a bad start): its two start bytes
  // and its body.
  void QueueFrame(uint8_t start, uint8_t length, const std::vector<uint8_t>& body);
  // Silent: every frame start reads 0xff (nothing pending), commands are
  // dropped.
  void SetSilent(bool silent) { mSilent = silent; }
  // The command frames written, in order.
  const std::vector<std::vector<uint8_t>>& Commands() const { return mCommands; }

  int LEDs(int axis) const;
  int Photodiodes(int axis) const;

 private:
  struct Frame {
    uint8_t start, length;
    std::vector<uint8_t> body;
  };
  std::vector<uint8_t> Answer(uint8_t id, int axis) const;

  int mMajor = 4, mMinor = 0, mBuild = 0, mRevision = 0;
  std::vector<int> mBits[2];
  uint8_t mLevels[2][20] = {}, mReadingsA[2][20] = {}, mReadingsB[2][20] = {};
  std::vector<Frame> mPending;
  bool mBodyDue = false;
  bool mSilent = false;
  std::vector<std::vector<uint8_t>> mCommands;
};

// A controller of that firmware attached at bus 0, address 0x50 (in place of
// anything there).
PXOS_API std::shared_ptr<OpticalController> AttachOpticalController(int firmwareMajor);

}  // namespace i2c
}  // namespace pxos
