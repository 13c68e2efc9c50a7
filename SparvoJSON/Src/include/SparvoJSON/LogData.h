// CLogData: the common base of every usage-log record (time stamp, type, length, packed bytes).
#pragma once
#include <SparvoJSON/LogDataPack.h>
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

class SPARVOJSON_API CLogData {
 public:
  // An empty record; each record class's constructor packs its payload and stamps it. The maker
  // allocates and deletes a record; CLogFile::Append keeps nothing of it. A null text is stored as
  // an empty one.
  CLogData();
  CLogData(const CLogData& other);
  CLogData& operator=(const CLogData& other);
  // Frees the packed bytes.
  virtual ~CLogData();

  // Back to an empty record: header and packed bytes dropped.
  void Clear();
  // Stamps the record now and writes its 6-byte (or, from 255 on, 10-byte) header into field 0.
  void SetHeader(unsigned char type, unsigned long length);
  int32_t GetIntField(unsigned long index) const;
  char const* GetStringField(unsigned long index) const;

  // What the usage log writes: the whole record, header and payload (null when there is none).
  CLogDataPack const* GetPack() const { return mpPack; }
  unsigned char GetType() const { return mType; }
  uint32_t GetTimeStamp() const { return mTimeStamp; }

  // System allocator, so a record made in one library can be deleted in any other.
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* p) noexcept;
  static void operator delete(void*, void*) noexcept {}

 protected:
  // One payload field of a record kind: a number of 1, 2 or 4 bytes, or a text.
  struct tField {
    uint8_t width;  // 0 for a text
    uint32_t number;
    char const* text;
    // Fields of 1, 2 and 4 bytes (little-endian) and a text with its zero byte.
    static tField U8(uint32_t v) { return tField{1, v, nullptr}; }
    static tField U16(uint32_t v) { return tField{2, v, nullptr}; }
    static tField U32(unsigned long v) { return tField{4, static_cast<uint32_t>(v), nullptr}; }
    static tField Text(char const* t) { return tField{0, 0, t}; }
  };
  // Builds the record: the header field, then the payload fields in order, then the header.
  void Pack(unsigned char type, std::initializer_list<tField> fields);

 private:
  uint32_t mTimeStamp;
  uint8_t mType;
  uint8_t mShortLength;
  uint32_t mLongLength;
  CLogDataPack* mpPack;
};
