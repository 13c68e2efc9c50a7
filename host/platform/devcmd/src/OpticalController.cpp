// The optical touch controller on the "i2c-ctl" fake: command frames in,
// response frames out.
#include "pxos/host/OpticalController.h"

#include "pxos/host/CommandControl.h"

namespace pxos {
namespace i2c {

// Seeds 20 LEDs per axis. For axis 1, LED 3 the level is 0x35, reading A is 153 and reading B is
// 183. The power-up frame is queued, so the first two-byte read returns 0xEE, 1.
OpticalController::OpticalController(int firmwareMajor) : mMajor(firmwareMajor) {
  for (int axis = 0; axis < 2; ++axis)
    for (int led = 0; led < 20; ++led) {
      mLevels[axis][led] = static_cast<uint8_t>(((led % 16) << 4) | ((led + axis + 1) % 16));
      mReadingsA[axis][led] = static_cast<uint8_t>(100 + led + 50 * axis);
      mReadingsB[axis][led] = static_cast<uint8_t>(130 + led + 50 * axis);
    }
  mPending.push_back(Frame{0xEE, 1, {0x07}});  // the power-up frame
}

void OpticalController::SetFirmware(int major, int minor, int build, int revision) {
  mMajor = major;
  mMinor = minor;
  mBuild = build;
  mRevision = revision;
}

// Any axis other than 0 or 1 is ignored.
void OpticalController::SetOpenShortBits(int axis, const std::vector<int>& bits) {
  if (axis == 0 || axis == 1) mBits[axis] = bits;
}

void OpticalController::SetLED(int axis, int led, uint8_t level, uint8_t a, uint8_t b) {
  if ((axis != 0 && axis != 1) || led < 0 || led >= 20) return;
  mLevels[axis][led] = level;
  mReadingsA[axis][led] = a;
  mReadingsB[axis][led] = b;
}

// Appends a frame as given, so a test can queue any start or length, including ones Read drops.
void OpticalController::QueueFrame(uint8_t start, uint8_t length, const std::vector<uint8_t>& body) {
  mPending.push_back(Frame{start, length, body});
}

// A firmware major above 3 gives 16 and 10 LEDs; any other gives 17 and 9.
int OpticalController::LEDs(int axis) const {
  if (mMajor > 3) return axis == 0 ? 16 : 10;
  return axis == 0 ? 17 : 9;
}

int OpticalController::Photodiodes(int axis) const { return LEDs(axis) + 1; }

// Builds the response body for command `id`. An empty result queues no frame.
std::vector<uint8_t> OpticalController::Answer(uint8_t id, int axis) const {
  // Appends a 16-bit value low byte first, so 0x0104 becomes 04 01.
  auto word = [](std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  std::vector<uint8_t> body;
  if (id == 0x01) return {0x01};
  if (id == 0x1E) {
    body.push_back(0x1E);
    word(body, mMajor);
    word(body, mMinor);
    word(body, mBuild);
    word(body, mRevision);
    return body;
  }
  const int leds = LEDs(axis);
  if (id == 0x20) {
    // The response header is 0x1C, not the command id.
    body = {0x1C, static_cast<uint8_t>(axis), static_cast<uint8_t>(2 * leds)};
    for (int i = 0; i < leds; ++i) {
      body.push_back(mLevels[axis][i]);
      body.push_back(mReadingsA[axis][i]);
      body.push_back(mReadingsB[axis][i]);
    }
    return body;
  }
  if (id == 0x21) {
    // With a major above 3 on axis 0: 2*17 + 2*16 = 66 bits, which take 9 bytes after the 3-byte
    // header. Bits outside 0..65 are dropped.
    const int bitCount = 2 * Photodiodes(axis) + 2 * leds;
    body = {0x21, static_cast<uint8_t>(axis), static_cast<uint8_t>(2 * leds)};
    body.resize(3 + (bitCount + 7) / 8, 0);
    for (int bit : mBits[axis])
      if (bit >= 0 && bit < bitCount) body[3 + bit / 8] = static_cast<uint8_t>(body[3 + bit / 8] | (1u << (bit % 8)));
    return body;
  }
  return {};
}

// Only register 0 is accepted. Every write is logged, even a malformed one or one sent while
// silent. A valid command has bytes[1] + 2 equal to its size; EE 02 20 01, for example, is 4
// bytes.
bool OpticalController::Write(uint8_t reg, const std::vector<uint8_t>& bytes) {
  if (reg != 0) return false;
  mCommands.push_back(bytes);
  if (mSilent) return true;
  // 0xee, the payload's length, the command id and its argument.
  if (bytes.size() < 3 || bytes[0] != 0xEE || bytes[1] + 2u != bytes.size()) return true;
  // A missing argument defaults to 0.
  const std::vector<uint8_t> body = Answer(bytes[2], bytes.size() > 3 ? bytes[3] : 0);
  if (body.empty()) return true;
  mPending.push_back(Frame{0xEE, static_cast<uint8_t>(body.size()), body});
  return true;
}

// A two-byte read returns the front frame's start and length. The next read of any size returns
// that frame's body, cut or zero-padded to `count`, and removes the frame. Other sizes return
// zeros.
bool OpticalController::Read(uint8_t reg, size_t count, std::vector<uint8_t>& out) {
  if (reg != 0) return false;
  if (mBodyDue && !mPending.empty()) {
    // The body of the frame whose start was read: its bytes, zeros past them.
    std::vector<uint8_t> body = mPending.front().body;
    mPending.erase(mPending.begin());
    mBodyDue = false;
    body.resize(count, 0);
    out.insert(out.end(), body.begin(), body.end());
    return true;
  }
  if (count != 2) {
    out.insert(out.end(), count, 0);
    return true;
  }
  // 0xFF, 0x00 stands for "no frame".
  if (mSilent || mPending.empty()) {
    out.push_back(0xFF);
    out.push_back(0x00);
    return true;
  }
  const Frame& next = mPending.front();
  out.push_back(next.start);
  out.push_back(next.length);
  // Only an 0xEE frame with a length of 1..200 keeps its body for the next read.
  if (next.start == 0xEE && next.length != 0 && next.length <= 200) {
    mBodyDue = true;
  } else {
    mPending.erase(mPending.begin());  // a start the reader gives up on or skips
  }
  return true;
}

// Places the controller at bus 0, address 0x50, replacing any device there. The returned pointer
// lets a test keep adjusting it.
std::shared_ptr<OpticalController> AttachOpticalController(int firmwareMajor) {
  auto controller = std::make_shared<OpticalController>(firmwareMajor);
  Attach(0, 0x50, controller);
  return controller;
}

}  // namespace i2c
}  // namespace pxos
