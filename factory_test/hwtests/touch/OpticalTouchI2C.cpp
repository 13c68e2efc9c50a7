// The optical controller over I2C: frames written and read with "i2c-ctl", the firmware query,
// the open/short diagnostics and the LED levels of both axes.
#include <stdio.h>
#include <string.h>

#include "hwtests/touch/OpticalTouchTest.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

// StartTouch overwrites these from the controller's status; the LED and photodiode counts start at
// the non-PX panel's values until then.
int gOptFWMajor = 0, gOptFWMinor = 0, gOptFWBuild = 0, gOptFWRev = 0;
int gfPX_TP = 0;
int gnLED_X = 17, gnLED_Y = 9, gnPD_X = 18, gnPD_Y = 10;

namespace {
// Every frame is written after this prefix; reads are redirected into the two files below and
// parsed from there.
const char kWrite[] = "i2c-ctl /dev/i2c-0 wb 0x50 0x0 ";
const char kReadStart[] = "i2c-ctl /dev/i2c-0 rb 0x50 0x0 2 > /tmp/I2C_FrameStart";
const char kReadBody[] = "i2c-ctl /dev/i2c-0 rb 0x50 0x0 %d > /tmp/I2C_FrameBody";
const char kFrameStart[] = "/tmp/I2C_FrameStart";
const char kFrameBody[] = "/tmp/I2C_FrameBody";
const char kEOF[] = "Error! Can't open/read i2c response: EOF";
const unsigned long kTimeOutMs = 2000;
const int kMaxRaw = 1023;
const int kMaxLevels = 100;

// A response's first three values: its id, the axis (0 X, 1 Y) and one of that axis's two lengths.
bool Header(const int* raw, int id, int axis) {
  // The X axis accepts length 32 or 34, the Y axis 20 or 18; any other value fails the header.
  const bool length = axis == 0 ? raw[2] == 32 || raw[2] == 34 : raw[2] == 20 || raw[2] == 18;
  return raw[0] == id && raw[1] == axis && length;
}
// Both bounds are inclusive: AllZero(raw, 3, 11) checks nine values.
bool AllZero(const int* raw, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (raw[i] != 0) return false;
  return true;
}
// One axis's levels, then its signals, on one line of standard output.
void PrintLevels(const int* levels, int nLevels, const int* signals, int nSignals) {
  for (int i = 0; i < nLevels; ++i) printf("%d ", levels[i]);
  for (int i = 0; i < nSignals; ++i) printf("%d ", signals[i]);
  printf("\n");
}
bool AnySet(const OpticalMasks& m) { return (m.pdOpen | m.pdShort | m.ledOpen | m.ledShort) != 0; }
}  // namespace

void COpticalTouchTest::SendCommand(const char* frame) {
  const std::string command = std::string(kWrite) + frame;
  pxos::System(command.c_str());
}

// Polls with a one-tick sleep; the 2000 ms limit counts from entry, so retries for a bad signature
// or a non-matching id all share it and end with -1. A start value of 0xFF means nothing is ready:
// with `wait` it polls again, otherwise returns 1. Otherwise 0xEE must come first, then a length
// from 1 to 200 that sizes the body read; 0 means the body's first value is cmdId, left in
// /tmp/I2C_FrameBody for the caller.
int COpticalTouchTest::ReadI2CResponse(bool wait, int cmdId) {
  const unsigned long start = mProto.kernel.GetElapsedTimeAsMSecs();
  for (;;) {
    mProto.kernel.TaskSleep(1);
    if (mProto.kernel.GetElapsedTimeAsMSecs() - start > kTimeOutMs) {
      mProto.debug.DebugOut(kDbgLvlImportant, "\n\tI2C time out\n");
      return -1;
    }
    mProto.debug.DebugOut(kDbgLvlVerbose, "Reading controller FrameStart\n");
    pxos::System(kReadStart);
    pxos::System("cat /tmp/I2C_FrameStart");
    FILE* f = pxos::Fopen(kFrameStart, "r");
    // An unreadable frame file returns -2 at once, without waiting for the timeout.
    if (f == nullptr) return -2;
    unsigned first = 0, length = 0;
    if (fscanf(f, "%x", &first) != 1) {
      fclose(f);
      mProto.debug.DebugOut(kDbgLvlImportant, "%s", kEOF);
      return -3;
    }
    if (first == 0xFF) {
      fclose(f);
      if (wait) continue;
      return 1;
    }
    if (first != 0xEE) {
      fclose(f);
      mProto.debug.DebugOut(kDbgLvlImportant, "Error! i2c response signature error 0x%0x\n", first);
      continue;
    }
    const bool gotLength = fscanf(f, "%x", &length) == 1;
    fclose(f);
    if (!gotLength) {
      mProto.debug.DebugOut(kDbgLvlImportant, "%s", kEOF);
      return -4;
    }
    // A length of 0 or above 200 is refused before it reaches the read command.
    if (length == 0 || length > 200) {
      mProto.debug.DebugOut(kDbgLvlImportant, "Error! Invalid i2c data length field 0X%x: tmp", length - 1);
      return -5;
    }
    char command[80];
    snprintf(command, sizeof(command), kReadBody, static_cast<int>(length));
    mProto.debug.DebugOut(kDbgLvlVerbose, "Sending i2c command: %s \n", command);
    pxos::System(command);
    mProto.debug.DebugOut(kDbgLvlVerbose, "Reading controller response\n");
    f = pxos::Fopen(kFrameBody, "r");
    if (f == nullptr) return -2;
    unsigned id = 0;
    const bool gotId = fscanf(f, "%x", &id) == 1;
    fclose(f);
    if (!gotId) {
      mProto.debug.DebugOut(kDbgLvlImportant, "%s", kEOF);
      // A body with no readable first value is retried rather than returned.
      continue;
    }
    if (id == static_cast<unsigned>(cmdId)) return 0;
    mProto.debug.DebugOut(kDbgLvlVerbose, "i2c response 0x%0x does not match the cmdId we are looking for: 0x%0x\n", id,
                          static_cast<unsigned>(cmdId));
  }
}

// Reads at most kMaxRaw hex values into mRaw and sets mRawCount; `label` is a format whose %d
// receives that count. Returns false only when the file can't be opened.
bool COpticalTouchTest::ReadResponseFile(const char* path, const char* label) {
  FILE* f = pxos::Fopen(path, "r");
  if (f == nullptr) return false;
  // Values a shorter response leaves unread are 0, never those of an earlier one.
  memset(mRaw, 0, sizeof(mRaw));
  mRawCount = 0;
  unsigned value = 0;
  while (mRawCount < kMaxRaw && fscanf(f, "%x", &value) == 1) mRaw[mRawCount++] = static_cast<int>(value);
  fclose(f);
  mProto.debug.DebugOut(kDbgLvlVerbose, label, mRawCount);
  for (int i = 0; i < mRawCount; ++i) printf("0x%02x ", static_cast<unsigned>(mRaw[i]));
  printf("\n");
  return true;
}

// Sends command 0x01, then 0x1E, whose response body is kept as /tmp/OpticalStatus. A missing
// status file gives 0xF0; otherwise the firmware and panel counts are set, the test state reset,
// and 0 returned.
uint8_t COpticalTouchTest::StartTouch() {
  SendCommand("0xEE 0x01 0x01");
  ReadI2CResponse(true, 0x01);
  SendCommand("0xEE 0x01 0x1E");
  ReadI2CResponse(true, 0x1E);
  pxos::System("mv -f /tmp/I2C_FrameBody /tmp/OpticalStatus");
  if (!ReadResponseFile("/tmp/OpticalStatus", "Optical Status file %d entries\n")) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open Optical Status record");
    return 0xF0;
  }
  // Each part is two values, low first: mRaw[1] = 4 and mRaw[2] = 0 give major 4, which selects
  // the PX panel with 16 X and 10 Y LEDs and 17 and 11 photodiodes.
  gOptFWMajor = mRaw[1] + 256 * mRaw[2];
  gOptFWMinor = mRaw[3] + 256 * mRaw[4];
  gOptFWBuild = mRaw[5] + 256 * mRaw[6];
  gOptFWRev = mRaw[7] + 256 * mRaw[8];
  gfPX_TP = gOptFWMajor > 3 ? 1 : 0;
  gnLED_X = gfPX_TP ? 16 : 17;
  gnLED_Y = gfPX_TP ? 10 : 9;
  gnPD_X = gfPX_TP ? 17 : 18;
  gnPD_Y = gfPX_TP ? 11 : 10;
  mProto.debug.DebugOut(kDbgLvlVerbose, "Optical FW version: %d.%d.%d.%d (major.minor.build.rev)\n", gOptFWMajor,
                        gOptFWMinor, gOptFWBuild, gOptFWRev);
  mSaved = false;
  mOpenShortFailed = 0;
  mContinuous = false;
  mState = 1;
  return 0;
}

void COpticalTouchTest::PrintMasks(const char* axis, const OpticalMasks& m, int leds, int photodiodes) {
  printf("\t %s LED Open Short:", axis);
  for (int i = 0; i < leds && i < 32; ++i) {
    if (m.ledOpen & (1u << i)) printf("LED %d Open\n", i);
    if (m.ledShort & (1u << i)) printf("LED %d Short\n", i);
  }
  printf("\t %s PD Open Short:", axis);
  for (int i = 0; i < photodiodes && i < 32; ++i) {
    if (m.pdOpen & (1u << i)) printf("PD %d Open\n", i);
    if (m.pdShort & (1u << i)) printf("PD %d Short\n", i);
  }
}

// The X response is moved aside before the Y request is sent, so the second wait for id 0x21 finds
// the Y body in the same file. X passes with a good header and values 3 to 11 all zero; Y also
// needs every decoded flag clear. Either failure sets mOpenShortFailed and prints the flagged
// elements.
int COpticalTouchTest::QueryOpenShort() {
  SendCommand("0xEE 0x02 0x21 0x00");
  ReadI2CResponse(true, 0x21);
  pxos::System("mv -f /tmp/I2C_FrameBody /tmp/XOS");
  SendCommand("0xEE 0x02 0x21 0x01");
  if (!ReadResponseFile("/tmp/XOS", "X Open/Short file %d entries\n")) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open X Open/Short record");
    return -1;
  }
  mOpenShortFailed = 0;
  if (Header(mRaw, 0x21, 0) && AllZero(mRaw, 3, 11)) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "X Open/Short Test PASS PASS PASS PASS!!!\n");
  } else {
    mProto.debug.DebugOut(kDbgLvlVerbose, "X Open/Short Error Detected\n");
    mOpenShortFailed = 1;
  }
  // The header's three values are skipped; a response of three or fewer values decodes as no
  // flags.
  mMasksX = DecodeOpenShort(mRaw + 3, mRawCount > 3 ? mRawCount - 3 : 0, gnPD_X, gnLED_X);
  if (mOpenShortFailed) PrintMasks("X", mMasksX, gnLED_X, gnPD_X);

  ReadI2CResponse(true, 0x21);
  pxos::System("mv -f /tmp/I2C_FrameBody /tmp/YOS");
  if (!ReadResponseFile("/tmp/YOS", "Y Open/Short file %d entries\n")) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open Y Open/Short record");
    return -1;
  }
  const bool bytesClear = Header(mRaw, 0x21, 1) && AllZero(mRaw, 3, 7);
  mMasksY = DecodeOpenShort(mRaw + 3, mRawCount > 3 ? mRawCount - 3 : 0, gnPD_Y, gnLED_Y);
  // Byte 8 holds the open flags of the 10-LED panel's last two LEDs: any decoded flag fails.
  if (bytesClear && !AnySet(mMasksY)) {
    mProto.debug.DebugOut(kDbgLvlVerbose, "Y Open/Short Test PASS PASS PASS PASS!!!\n");
  } else {
    mProto.debug.DebugOut(kDbgLvlVerbose, "Y Open/Short Error Detected\n");
    mOpenShortFailed = 1;
  }
  if (mOpenShortFailed) PrintMasks("Y", mMasksY, gnLED_Y, gnPD_Y);
  return 0;
}

// Requests X (0x20 0x00) and, once X's body is moved aside, Y (0x20 0x01); both responses carry id
// 0x1C, each awaited after a 100 ms sleep. A header mismatch is only logged: levels and signals
// are still extracted and printed. Returns -1 when a body file can't be opened, else 0.
int COpticalTouchTest::QueryLEDLevel() {
  SendCommand("0xEE 0x02 0x20 0x00");
  mProto.kernel.TaskSleep(100);
  ReadI2CResponse(true, 0x1C);
  pxos::System("mv -f /tmp/I2C_FrameBody /tmp/XLEDLevel");
  SendCommand("0xEE 0x02 0x20 0x01");
  if (!ReadResponseFile("/tmp/XLEDLevel", "X LEDLevel file %d entries\n")) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open X LEDLevel record");
    return -1;
  }
  const bool xHeader = Header(mRaw, 0x1C, 0);
  mProto.debug.DebugOut(kDbgLvlVerbose, xHeader ? "X LEDLevel header PASS\n" : "X LEDLevel header error\n");
  ExtractLEDLevels(mRaw, mRawCount, mLevelsX, mNLevelsX, mSignalsX, mNSignalsX, kMaxLevels);
  PrintLevels(mLevelsX, mNLevelsX, mSignalsX, mNSignalsX);

  mProto.kernel.TaskSleep(100);
  ReadI2CResponse(true, 0x1C);
  pxos::System("mv -f /tmp/I2C_FrameBody /tmp/YLEDLevel");
  if (!ReadResponseFile("/tmp/YLEDLevel", "Y LEDLevel file %d entries\n")) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error! Can't open Y LEDLevel record");
    return -1;
  }
  const bool yHeader = Header(mRaw, 0x1C, 1);
  mProto.debug.DebugOut(kDbgLvlVerbose, yHeader ? "Y LEDLevel header PASS\n" : "Y LEDLevel header error\n");
  ExtractLEDLevels(mRaw, mRawCount, mLevelsY, mNLevelsY, mSignalsY, mNSignalsY, kMaxLevels);
  PrintLevels(mLevelsY, mNLevelsY, mSignalsY, mNSignalsY);
  return 0;
}
