// Manufacturing record fields: each one a copy of its bytes; numbers are little-endian.
#include "baseutils/LittleEndian.h"
#include "mfg/MfgData.h"

#include <cstring>

namespace {
// Offsets and sizes of the record's fields.
enum {
  // Offsets are bytes from the start of the record, and each int takes 4 bytes: seven TSCal ints
  // span 0 to 27, so BLCal starts at 28.
  kTSCal = 0,
  kTSCalCount = 7,
  kBLCal = 28,
  // Two ints span bytes 32 to 39, so AudioGain follows at 40.
  kADCCal = 32,
  kAudioGain = 40,
  // The raw serial takes bytes 44 to 67, just before the SNValid word at 68.
  kSerialRaw = 44,
  kSerialRawSize = 24,
  kSNValid = 68,
  kBarcode = 72,
  kBarcodeSize = 32,
  // The locale takes bytes 104 to 111 and need not end in a terminator.
  kLocale = 104,
  kLocaleSize = 8,
  kTSPressure = 112,
  kTSPressureSize = 96,
  kSoftBoardId = 208,
  // Three ints span bytes 212 to 223, and MfgVersion follows at 224.
  kAclBias = 212,
  kAclBiasCount = 3,
  kMfgVersion = 224,
  // Five ints span bytes 228 to 247, and the MAC field starts at 248.
  kBL2Cal = 228,
  kBL2CalCount = 5,
  kMac = 248,
  kMacSize = 20,
  // Eight 16-bit words take 16 bytes, 268 to 283; bytes up to the SKU at 288 are unused.
  kIPv6 = 268,
  kIPv6Count = 8,
  kSku = 288,
  kSkuSize = 11,
  // Ten ints from byte 299 run to 338. The offset is not a multiple of 4, which byte-wise copies
  // allow.
  kAccelCal = 299,
  kAccelCalCount = 10,
};
// Caps GetInts and SetInts at 40 bytes of stack; AccelCal's ten values are the most requested.
const int kMaxInts = 10;

static_assert(sizeof(ts_pressure_data) == kTSPressureSize, "pressure block is 96 bytes");
// Sizes SetTextField's zeroed staging buffer.
const int kMaxTextField = 32;  // the longest text field, the barcode
}  // namespace

int CMfgData::GetField(int offset, int size, void* dst) {
  // Read returns either 0 or the full length, so a field is copied whole or not at all.
  return Read(static_cast<unsigned char*>(dst), offset, size) == size ? 0 : 1;
}

int CMfgData::SetField(int offset, int size, const void* src) {
  // const_cast only meets Write's signature; CopyIn only reads from the source.
  return Write(static_cast<unsigned char*>(const_cast<void*>(src)), offset, size) == size ? 0 : 1;
}

int CMfgData::SetTextField(int offset, int size, char const* text) {
  // Sizes above 32 are refused so the staging buffer always covers the field.
  if (text == nullptr || size <= 0 || size > kMaxTextField) return 1;
  unsigned char field[kMaxTextField] = {};
  // "en-us" into the 8-byte locale field stores five characters and three zeros. Text of `size`
  // characters or more fills the field with no terminator.
  memcpy(field, text, strnlen(text, static_cast<size_t>(size)));
  return SetField(offset, size, field);
}

int CMfgData::GetInts(int offset, int count, int* values) {
  unsigned char bytes[4 * kMaxInts];
  // The count is checked before any read, so the 40-byte buffer is never overrun.
  if (values == nullptr || count > kMaxInts || GetField(offset, 4 * count, bytes) != 0) return 1;
  // Stored bytes 01 00 00 80 load as 0x80000001, which reads back as -2147483647.
  for (int i = 0; i < count; ++i) values[i] = static_cast<int32_t>(SparvoInternal::LoadLE32(bytes + 4 * i));
  return 0;
}

int CMfgData::SetInts(int offset, int count, const int* values) {
  unsigned char bytes[4 * kMaxInts];
  if (values == nullptr || count > kMaxInts) return 1;
  // The value is stored least significant byte first, whatever the host's byte order.
  for (int i = 0; i < count; ++i) SparvoInternal::StoreLE32(bytes + 4 * i, static_cast<uint32_t>(values[i]));
  return SetField(offset, 4 * count, bytes);
}

int CMfgData::GetTSCalData(int* values) { return GetInts(kTSCal, kTSCalCount, values); }
int CMfgData::SetTSCalData(int* values) { return SetInts(kTSCal, kTSCalCount, values); }
int CMfgData::GetBLCalData(int& value) { return GetInts(kBLCal, 1, &value); }
int CMfgData::SetBLCalData(int value) { return SetInts(kBLCal, 1, &value); }

int CMfgData::GetADCCalData(int& first, int& second) {
  int values[2];
  // On failure the outputs keep their previous values.
  if (GetInts(kADCCal, 2, values) != 0) return 1;
  first = values[0];
  second = values[1];
  return 0;
}

int CMfgData::SetADCCalData(int first, int second) {
  const int values[2] = {first, second};
  return SetInts(kADCCal, 2, values);
}

int CMfgData::GetAudioGain(int& value) { return GetInts(kAudioGain, 1, &value); }
int CMfgData::SetAudioGain(int value) { return SetInts(kAudioGain, 1, &value); }
int CMfgData::GetSerialNumberRaw(char* text) { return GetField(kSerialRaw, kSerialRawSize, text); }
// Unlike the text setters, this copies exactly 24 bytes from `text`, so the caller must supply all
// 24.
int CMfgData::SetSerialNumberRaw(char const* text) { return SetField(kSerialRaw, kSerialRawSize, text); }

int CMfgData::GetSNValidFlag(bool& valid) {
  int word = 0;
  if (GetInts(kSNValid, 1, &word) != 0) return 1;
  // Any nonzero stored word reads as true.
  valid = word != 0;
  return 0;
}

int CMfgData::SetSNValidFlag(bool valid) {
  // Stored as the word 1 or 0.
  int word = valid ? 1 : 0;
  return SetInts(kSNValid, 1, &word);
}

int CMfgData::GetSirasBarcode(char* text) { return GetField(kBarcode, kBarcodeSize, text); }
int CMfgData::SetSirasBarcode(char const* text) { return SetTextField(kBarcode, kBarcodeSize, text); }
// Copies the 8 raw bytes, which end with no terminator when the locale fills the field.
int CMfgData::GetLocale(char* text) { return GetField(kLocale, kLocaleSize, text); }
int CMfgData::SetLocale(char const* text) { return SetTextField(kLocale, kLocaleSize, text); }
int CMfgData::GetTSPressure(ts_pressure_data* data) { return GetField(kTSPressure, kTSPressureSize, data); }
int CMfgData::SetTSPressure(ts_pressure_data* data) { return SetField(kTSPressure, kTSPressureSize, data); }
int CMfgData::GetSoftBoardId(int& value) { return GetInts(kSoftBoardId, 1, &value); }
int CMfgData::SetSoftBoardId(int value) { return SetInts(kSoftBoardId, 1, &value); }
int CMfgData::GetAclBias(int* values) { return GetInts(kAclBias, kAclBiasCount, values); }
int CMfgData::SetAclBias(int* values) { return SetInts(kAclBias, kAclBiasCount, values); }
int CMfgData::GetMfgVersion(int& value) { return GetInts(kMfgVersion, 1, &value); }
int CMfgData::SetMfgVersion(int value) { return SetInts(kMfgVersion, 1, &value); }

int CMfgData::GetBL2CalData(int& a, int& b, int& c, int& d, int& e) {
  int values[kBL2CalCount];
  if (GetInts(kBL2Cal, kBL2CalCount, values) != 0) return 1;
  a = values[0];
  b = values[1];
  c = values[2];
  d = values[3];
  e = values[4];
  return 0;
}

int CMfgData::SetBL2CalData(int a, int b, int c, int d, int e) {
  const int values[kBL2CalCount] = {a, b, c, d, e};
  return SetInts(kBL2Cal, kBL2CalCount, values);
}

int CMfgData::GetMacAddress(unsigned char* mac) { return GetField(kMac, kMacSize, mac); }
int CMfgData::SetMacAddress(unsigned char const* mac) { return SetField(kMac, kMacSize, mac); }

int CMfgData::GetIPv6Address(unsigned short* words) {
  unsigned char bytes[2 * kIPv6Count];
  if (words == nullptr || GetField(kIPv6, sizeof(bytes), bytes) != 0) return 1;
  // Each word is low byte first: bytes 01 20 give 0x2001.
  for (int i = 0; i < kIPv6Count; ++i) words[i] = static_cast<unsigned short>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return 0;
}

int CMfgData::SetIPv6Address(unsigned short const* words) {
  if (words == nullptr) return 1;
  unsigned char bytes[2 * kIPv6Count];
  for (int i = 0; i < kIPv6Count; ++i) {
    // Low byte first, mirroring GetIPv6Address.
    bytes[2 * i] = static_cast<unsigned char>(words[i]);
    bytes[2 * i + 1] = static_cast<unsigned char>(words[i] >> 8);
  }
  return SetField(kIPv6, sizeof(bytes), bytes);
}

int CMfgData::GetSku(char* text) { return GetField(kSku, kSkuSize, text); }
int CMfgData::SetSku(char const* text) { return SetTextField(kSku, kSkuSize, text); }

// The field holds 32-bit values; a long is wider here, so each value is sign-extended on
// the way out and cut to its low 32 bits on the way in (0xFFFFFFFF stays those bytes).
int CMfgData::GetAccelerometerCalData(long* values) {
  int words[kAccelCalCount];
  if (values == nullptr || GetInts(kAccelCal, kAccelCalCount, words) != 0) return 1;
  // Sign extension maps a stored -1 to the long -1.
  for (int i = 0; i < kAccelCalCount; ++i) values[i] = words[i];
  return 0;
}

int CMfgData::SetAccelerometerCalData(long* values) {
  if (values == nullptr) return 1;
  int words[kAccelCalCount];
  for (int i = 0; i < kAccelCalCount; ++i)
    words[i] = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(values[i])));
  return SetInts(kAccelCal, kAccelCalCount, words);
}

std::string SparvoInternal::RecordedLocale() {
  // The field need not be terminated.
  char text[kLocaleSize + 1] = {};
  // A separate record loads both partitions itself, independent of any other CMfgData.
  CMfgData record;
  // If Init fails, `text` stays all zeros and the result is "".
  if (record.Init() == 0) record.GetLocale(text);
  record.Exit();
  // Index 5 lies inside the 9-byte buffer; the ninth byte already ends a locale that fills the
  // field.
  text[5] = '\0';
  return text;
}
