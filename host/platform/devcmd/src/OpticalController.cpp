// The optical touch controller on the "i2c-ctl" fake: command frames in,
// response frames out.
#include "pxos/host/OpticalController.h"

#include "pxos/host/CommandControl.h"

namespace pxos {
namespace i2c {

OpticalController::OpticalController(int firmwareMajor) : major_(firmwareMajor) {
  for (int axis = 0; axis < 2; ++axis)
    for (int led = 0; led < 20; ++led) {
      levels_[axis][led] = static_cast<uint8_t>(((led % 16) << 4) | ((led + axis + 1) % 16));
      readingsA_[axis][led] = static_cast<uint8_t>(100 + led + 50 * axis);
      readingsB_[axis][led] = static_cast<uint8_t>(130 + led + 50 * axis);
    }
  pending_.push_back(Frame{0xEE, 1, {0x07}});  // the power-up frame
}

void OpticalController::SetFirmware(int major, int minor, int build, int revision) {
  major_ = major;
  minor_ = minor;
  build_ = build;
  revision_ = revision;
}

void OpticalController::SetOpenShortBits(int axis, const std::vector<int>& bits) {
  if (axis == 0 || axis == 1) bits_[axis] = bits;
}

void OpticalController::SetLED(int axis, int led, uint8_t level, uint8_t a, uint8_t b) {
  if ((axis != 0 && axis != 1) || led < 0 || led >= 20) return;
  levels_[axis][led] = level;
  readingsA_[axis][led] = a;
  readingsB_[axis][led] = b;
}

void OpticalController::QueueFrame(uint8_t start, uint8_t length, const std::vector<uint8_t>& body) {
  pending_.push_back(Frame{start, length, body});
}

int OpticalController::LEDs(int axis) const {
  if (major_ > 3) return axis == 0 ? 16 : 10;
  return axis == 0 ? 17 : 9;
}

int OpticalController::Photodiodes(int axis) const { return LEDs(axis) + 1; }

std::vector<uint8_t> OpticalController::Answer(uint8_t id, int axis) const {
  auto word = [](std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  std::vector<uint8_t> body;
  if (id == 0x01) return {0x01};
  if (id == 0x1E) {
    body.push_back(0x1E);
    word(body, major_);
    word(body, minor_);
    word(body, build_);
    word(body, revision_);
    return body;
  }
  const int leds = LEDs(axis);
  if (id == 0x20) {
    body = {0x1C, static_cast<uint8_t>(axis), static_cast<uint8_t>(2 * leds)};
    for (int i = 0; i < leds; ++i) {
      body.push_back(levels_[axis][i]);
      body.push_back(readingsA_[axis][i]);
      body.push_back(readingsB_[axis][i]);
    }
    return body;
  }
  if (id == 0x21) {
    const int bitCount = 2 * Photodiodes(axis) + 2 * leds;
    body = {0x21, static_cast<uint8_t>(axis), static_cast<uint8_t>(2 * leds)};
    body.resize(3 + (bitCount + 7) / 8, 0);
    for (int bit : bits_[axis])
      if (bit >= 0 && bit < bitCount) body[3 + bit / 8] = static_cast<uint8_t>(body[3 + bit / 8] | (1u << (bit % 8)));
    return body;
  }
  return {};
}

bool OpticalController::Write(uint8_t reg, const std::vector<uint8_t>& bytes) {
  if (reg != 0) return false;
  commands_.push_back(bytes);
  if (silent_) return true;
  // 0xee, the payload's length, the command id and its argument.
  if (bytes.size() < 3 || bytes[0] != 0xEE || bytes[1] + 2u != bytes.size()) return true;
  const std::vector<uint8_t> body = Answer(bytes[2], bytes.size() > 3 ? bytes[3] : 0);
  if (body.empty()) return true;
  pending_.push_back(Frame{0xEE, static_cast<uint8_t>(body.size()), body});
  return true;
}

bool OpticalController::Read(uint8_t reg, size_t count, std::vector<uint8_t>& out) {
  if (reg != 0) return false;
  if (bodyDue_ && !pending_.empty()) {
    // The body of the frame whose start was read: its bytes, zeros past them.
    std::vector<uint8_t> body = pending_.front().body;
    pending_.erase(pending_.begin());
    bodyDue_ = false;
    body.resize(count, 0);
    out.insert(out.end(), body.begin(), body.end());
    return true;
  }
  if (count != 2) {
    out.insert(out.end(), count, 0);
    return true;
  }
  if (silent_ || pending_.empty()) {
    out.push_back(0xFF);
    out.push_back(0x00);
    return true;
  }
  const Frame& next = pending_.front();
  out.push_back(next.start);
  out.push_back(next.length);
  if (next.start == 0xEE && next.length != 0 && next.length <= 200) {
    bodyDue_ = true;
  } else {
    pending_.erase(pending_.begin());  // a start the reader gives up on or skips
  }
  return true;
}

std::shared_ptr<OpticalController> AttachOpticalController(int firmwareMajor) {
  auto controller = std::make_shared<OpticalController>(firmwareMajor);
  Attach(0, 0x50, controller);
  return controller;
}

}  // namespace i2c
}  // namespace pxos
