// The factory record's fields, as little-endian 32-bit words and raw bytes.
#include "mfg/MfgData.h"

#include <cstring>

namespace {
// Reads and writes the record's fields at fixed byte offsets in the loaded buffer. Integer fields
// go through GetInts and SetInts as little-endian 32-bit words; the serial number and barcode are
// copied as raw bytes of fixed size. Every path ends in Read or Write, so a field returns 1 when
// nothing is loaded or its range leaves the record, and changes reach flash only through Update.
// Layout: seven touch words at 0..27, backlight 28, two ADC words 32..39, gain 40, serial 44..67,
// valid flag 68, barcode 72..81.
enum {
  kTSCalOffset = 0,
  kTSCalCount = 7,
  kBLCalOffset = 28,
  kADCCalOffset = 32,
  kAudioGainOffset = 40,
  kSerialOffset = 44,
  kSerialSize = 24,
  kSNValidOffset = 68,
  kBarcodeOffset = 72,
  kBarcodeSize = 10,
};
}  // namespace

int CMfgData::GetInts(int offset, int count, int* values) {
  if (values == nullptr) return 1;
  // Seven words is the largest count any field uses, so the 28-byte stack buffer fits every field;
  // the count is checked before Read fills it.
  unsigned char bytes[4 * kTSCalCount];
  const int size = 4 * count;
  if (count > kTSCalCount || Read(bytes, offset, size) != size) return 1;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = bytes + 4 * i;
    // Byte 0 is least significant: stored bytes 10 00 00 00 read as 16.
    values[i] = static_cast<int>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  return 0;
}

int CMfgData::SetInts(int offset, int count, const int* values) {
  // Rejecting counts above seven keeps the writes into the stack buffer in range.
  if (values == nullptr || count > kTSCalCount) return 1;
  unsigned char bytes[4 * kTSCalCount];
  for (int i = 0; i < count; ++i) {
    const uint32_t v = static_cast<uint32_t>(values[i]);
    // The mirror of GetInts: 300 is stored as 2C 01 00 00.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  const int size = 4 * count;
  // A short copy returns 1; nothing reaches flash until Update.
  return Write(bytes, offset, size) == size ? 0 : 1;
}

int CMfgData::GetTSCalData(int* values) { return GetInts(kTSCalOffset, kTSCalCount, values); }
int CMfgData::SetTSCalData(int* values) { return SetInts(kTSCalOffset, kTSCalCount, values); }
int CMfgData::GetBLCalData(int& value) { return GetInts(kBLCalOffset, 1, &value); }
int CMfgData::SetBLCalData(int value) { return SetInts(kBLCalOffset, 1, &value); }

int CMfgData::GetADCCalData(int& first, int& second) {
  int values[2];
  if (GetInts(kADCCalOffset, 2, values) != 0) return 1;
  first = values[0];
  second = values[1];
  return 0;
}

int CMfgData::SetADCCalData(int first, int second) {
  const int values[2] = {first, second};
  return SetInts(kADCCalOffset, 2, values);
}

int CMfgData::GetAudioGain(int& value) { return GetInts(kAudioGainOffset, 1, &value); }
int CMfgData::SetAudioGain(int value) { return SetInts(kAudioGainOffset, 1, &value); }

int CMfgData::GetSerialNumber(char* text) {
  // No terminator is added: text receives the 24 stored bytes and must have room for them.
  return Read(reinterpret_cast<unsigned char*>(text), kSerialOffset, kSerialSize) == kSerialSize ? 0 : 1;
}

int CMfgData::SetSerialNumber(const char* text) {
  unsigned char bytes[kSerialSize];
  if (text == nullptr) return 1;
  memcpy(bytes, text, kSerialSize);  // as the caller passes them: 24 bytes
  return Write(bytes, kSerialOffset, kSerialSize) == kSerialSize ? 0 : 1;
}

int CMfgData::GetSNValidFlag(bool& valid) {
  int value = 0;
  if (GetInts(kSNValidOffset, 1, &value) != 0) return 1;
  // Any nonzero stored word reads as valid, not only the 1 that SetSNValidFlag writes.
  valid = value != 0;
  return 0;
}

int CMfgData::SetSNValidFlag(bool valid) {
  const int value = valid ? 1 : 0;
  return SetInts(kSNValidOffset, 1, &value);
}

int CMfgData::GetSirasBarcode(char* text) {
  return Read(reinterpret_cast<unsigned char*>(text), kBarcodeOffset, kBarcodeSize) == kBarcodeSize ? 0 : 1;
}

int CMfgData::SetSirasBarcode(const char* text) {
  unsigned char bytes[kBarcodeSize];
  if (text == nullptr) return 1;
  // Exactly 10 bytes are copied even if the text ends sooner, so the caller's buffer must hold 10.
  memcpy(bytes, text, kBarcodeSize);
  return Write(bytes, kBarcodeOffset, kBarcodeSize) == kBarcodeSize ? 0 : 1;
}
