// Arbitrary controller responses through the optical touch test's frame reader and its
// open/short and LED-level decoders, and arbitrary input event streams through the USB keyboard
// test's reader, in both of its modes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "TollgateRoot.h"
#include "hwtests/board/USBKeyboard.h"
#include "hwtests/touch/OpticalTouchDecode.h"
#include "hwtests/touch/OpticalTouchTest.h"
#include "pxinput/host/InputSimControl.h"
#include "pxos/FileSystem.h"
#include "pxos/host/CommandControl.h"

namespace {
std::deque<std::string> gSegments;  // the next contents of the files the tool writes

int WriteNext(const char* path) {
  FILE* f = pxos::Fopen(path, "w");
  if (f == nullptr) return pxos::commands::ExitStatus(1);
  if (!gSegments.empty()) {
    fwrite(gSegments.front().data(), 1, gSegments.front().size(), f);
    gSegments.pop_front();
  }
  fclose(f);
  return 0;
}

bool SetUp() {
  if (!tollgatefuzz::MakeRoot("tgtf", {"/tmp"})) return false;
  pxos::commands::InstallFake("i2c-ctl /dev/i2c-0 rb 0x50 0x0 2 > /tmp/I2C_FrameStart",
                              [](const std::string&) { return WriteNext("/tmp/I2C_FrameStart"); });
  pxos::commands::InstallFake("i2c-ctl /dev/i2c-0 rb 0x50 0x0 ", [](const std::string& line) {
    return line.find("> /tmp/I2C_FrameBody") != std::string::npos ? WriteNext("/tmp/I2C_FrameBody")
                                                                  : pxos::commands::ExitStatus(2);
  });
  pxos::commands::InstallFake("cat /tmp/I2C_FrameStart", [](const std::string&) { return 0; });
  // Virtual time: the reader's 1 ms waits and its 2000 ms limit cost nothing.
  Plovix::Tessel::Host::FreezeClock(0);
  return true;
}

// The input split at zero bytes: the files' contents, or the event reads.
std::deque<std::string> Split(const uint8_t* data, size_t size) {
  std::deque<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 64) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  return parts;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  if (!ready || size < 2) return 0;
  const uint8_t mode = data[0], id = data[1];
  data += 2;
  size -= 2;

  // Frames: the segments as the tool's files, then the reader's answer.
  gSegments = Split(data, size);
  static COpticalTouchTest optical(nullptr, nullptr);
  optical.ReadI2CResponse((mode & 1) != 0, id);
  gSegments.clear();

  // Decoders: the input's bytes as response values of any panel.
  int values[256];
  const int count = static_cast<int>(size < 256 ? size : 256);
  for (int i = 0; i < count; ++i) values[i] = data[i] | ((mode & 2) != 0 && i % 7 == 0 ? 0x1F00 : 0);
  const int photodiodes = (mode >> 2) % 40, leds = id % 40;
  const OpticalMasks m = DecodeOpenShort(values, count, photodiodes, leds);
  int levels[100], signals[100], nLevels = 0, nSignals = 0;
  ExtractLEDLevels(values, count, levels, nLevels, signals, nSignals, 100);
  if (nLevels > 100 || nSignals > 100 || (m.pdOpen >> 31) > 1) abort();

  // Events: the input as the keyboard device's reads.
  pxinput::sim::Reset();
  pxinput::sim::AddDevice(0, "USB Keyboard");
  // Reads of 8 to 248 bytes: whole events, parts of them and several at once.
  const size_t read = 8 + static_cast<size_t>(mode >> 4) * 16;
  for (size_t at = 0; at < size; at += read)
    pxinput::sim::QueueBytes(0, std::string(reinterpret_cast<const char*>(data) + at, std::min(read, size - at)));
  CUSBKeyboard keyboard(nullptr, nullptr);
  keyboard.SetHardwareQAMode((mode & 4) != 0);
  if (keyboard.StartKeyboard() == 0)
    for (int i = 0; i < 70; ++i)
      if (keyboard.CheckKeyboard() == 1 && (mode & 8) == 0) break;
  // The stand-ins' records would grow run after run.
  pxos::commands::ClearRecorded();
  Plovix::Tessel::Host::ClearCapturedDebug();
  Plovix::Tessel::Host::ClearFontDraws();
  return 0;
}
