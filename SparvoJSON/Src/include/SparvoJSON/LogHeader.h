// CLogHeader: the 104-byte header at the start of every usage log (profile.log).
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstddef>
#include <cstdint>

class SPARVOJSON_API CLogHeader {
 public:
  static const size_t kSize = 104;
  static const size_t kSerialNumSize = 40;  // at most 39 characters and a zero byte
  // The GUID text, four zero bytes, then 01 00 38 00.
  static const unsigned char mConstData[44];

  // The constant block, everything else zero; valid.
  CLogHeader();
  // Valid, with a copy of the bytes, only when they hold a whole valid header.
  CLogHeader(unsigned char const* bytes, int length);

  // Setters write their field into the header's bytes; the serial number is cut to 39 characters.
  void SetPlatform(unsigned short code);
  void SetDeviceSerialNum(char const* serial);
  void SetLogNum(unsigned char slot);
  void SetDeviceClockVal(unsigned long value);
  void SetTimeRcvd(unsigned long value);
  void SetFlags(unsigned long value);

  // 0 (null for the text) when the header is not valid.
  unsigned short GetPlatform() const;
  char const* GetDeviceSerialNum() const;
  unsigned char GetLogNum() const;
  unsigned long GetDeviceClockVal() const;
  unsigned long GetTimeRcvd() const;
  unsigned long GetFlags() const;

  // Whether the header holds a whole valid header.
  bool IsValid() const { return mValid; }
  // The 104 bytes as they are stored at the start of the log.
  unsigned char const* GetBytes() const { return mBytes; }

  // System allocator, so a header made in one library can be freed in any other.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

 private:
  uint32_t GetWord(size_t offset) const;
  void SetWord(size_t offset, unsigned long value);

  unsigned char mBytes[kSize];
  bool mValid;
  // The serial number with a zero byte after it even when the stored field fills all 40 bytes.
  char mSerialText[kSerialNumSize + 1];
};
