// Usage-log header: constant block, platform code, serial number, log number, three words.
#include <SparvoJSON/LogHeader.h>
#include "baseutils/LittleEndian.h"

#include <cstdlib>
#include <cstring>

namespace {
// Header layout: a 44-byte constant block, then a 2-byte platform code at offset 44 and the serial
// text at offset 48. A one-byte log number sits at offset 88. Three little-endian 32-bit words
// follow at offsets 92, 96 and 100.
const size_t kConstSize = sizeof(CLogHeader::mConstData);
const size_t kPlatformOffset = 44;
const size_t kSerialOffset = 48;
const size_t kLogNumOffset = 88;
const size_t kClockOffset = 92;
const size_t kTimeRcvdOffset = 96;
const size_t kFlagsOffset = 100;
// The parsing constructor accepts platform codes from 1 to this value only.
const unsigned short kHighestPlatformCode = 11;
}  // namespace

// The parsing constructor and the log tail check both compare this block byte for byte against the
// start of a log.
const unsigned char CLogHeader::mConstData[44] = {
    '6', '0', '6', 'F', '7', 'B', '9', '3', '-', '3', '0', 'D', '0', '-', '4', '2', 'b', '9', '-', '9', 'B',  '6',
    'F', '-', '3', 'C', '6', 'A', '9', 'C', '9', '2', 'A', 'C', '1', '9', 0,   0,   0,   0,   1,   0,   0x38, 0};

// The operator is declared noexcept, so an allocation failure yields null rather than an
// exception.
void* CLogHeader::operator new(size_t size) noexcept { return malloc(size); }

void CLogHeader::operator delete(void* p) noexcept { free(p); }

// A fresh header holds the constant block followed by zeros, and it counts as valid at once.
CLogHeader::CLogHeader() : mValid(true) {
  memset(mBytes, 0, sizeof(mBytes));
  memcpy(mBytes, mConstData, kConstSize);
  memset(mSerialText, 0, sizeof(mSerialText));
}

// On a null pointer, a short buffer, a mismatched constant block or a platform code outside 1 to
// 11, the header stays all zeros and invalid. For example, platform bytes 0C 00 read as 12 and are
// rejected.
CLogHeader::CLogHeader(unsigned char const* bytes, int length) : mValid(false) {
  memset(mBytes, 0, sizeof(mBytes));
  memset(mSerialText, 0, sizeof(mSerialText));
  if (bytes == nullptr || length < static_cast<int>(kSize)) return;
  if (memcmp(bytes, mConstData, kConstSize) != 0) return;
  const uint32_t platform = SparvoInternal::LoadLE(bytes + kPlatformOffset, 2);
  if (platform < 1 || platform > kHighestPlatformCode) return;
  memcpy(mBytes, bytes, kSize);
  memcpy(mSerialText, mBytes + kSerialOffset, kSerialNumSize);
  mValid = true;
}

// An invalid header reads as 0, while the setters below write whether or not the header is valid.
uint32_t CLogHeader::GetWord(size_t offset) const {
  if (!mValid) return 0;
  return SparvoInternal::LoadLE32(mBytes + offset);
}

void CLogHeader::SetWord(size_t offset, unsigned long value) {
  SparvoInternal::StoreLE32(mBytes + offset, static_cast<uint32_t>(value));
}

void CLogHeader::SetPlatform(unsigned short code) { SparvoInternal::StoreLE(mBytes + kPlatformOffset, code, 2); }

void CLogHeader::SetDeviceSerialNum(char const* serial) {
  memset(mBytes + kSerialOffset, 0, kSerialNumSize);
  memset(mSerialText, 0, sizeof(mSerialText));
  if (serial == nullptr) return;
  // At most kSerialNumSize - 1 bytes are copied, so the field always keeps at least one trailing
  // zero byte. A null serial leaves the field cleared.
  size_t length = strnlen(serial, kSerialNumSize - 1);
  memcpy(mBytes + kSerialOffset, serial, length);
  memcpy(mSerialText, serial, length);
}

void CLogHeader::SetLogNum(unsigned char slot) { mBytes[kLogNumOffset] = slot; }

void CLogHeader::SetDeviceClockVal(unsigned long value) { SetWord(kClockOffset, value); }

void CLogHeader::SetTimeRcvd(unsigned long value) { SetWord(kTimeRcvdOffset, value); }

void CLogHeader::SetFlags(unsigned long value) { SetWord(kFlagsOffset, value); }

unsigned short CLogHeader::GetPlatform() const {
  if (!mValid) return 0;
  return static_cast<unsigned short>(SparvoInternal::LoadLE(mBytes + kPlatformOffset, 2));
}

// An invalid header returns null instead of the serial text.
char const* CLogHeader::GetDeviceSerialNum() const { return mValid ? mSerialText : nullptr; }

unsigned char CLogHeader::GetLogNum() const { return mValid ? mBytes[kLogNumOffset] : 0; }

unsigned long CLogHeader::GetDeviceClockVal() const { return GetWord(kClockOffset); }

unsigned long CLogHeader::GetTimeRcvd() const { return GetWord(kTimeRcvdOffset); }

unsigned long CLogHeader::GetFlags() const { return GetWord(kFlagsOffset); }
