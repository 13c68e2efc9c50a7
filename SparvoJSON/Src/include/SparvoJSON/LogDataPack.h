// CLogDataPack: the packed bytes of one usage-log record, kept as consecutive fields.
#pragma once
#include <SparvoJSON/SparvoJSONExport.h>
#include <cstddef>
#include <cstdint>

class SPARVOJSON_API CLogDataPack {
 public:
  // A record can never be larger than the logs' common cap (1,024,000 bytes): a bigger one
  // could never be stored, so sizes and texts are cut to keep every pack within it.
  static const uint32_t kMaxSize = 1024000u;

  // count fields of the given sizes (one byte when none are given), cut to kMaxSize in all; a
  // copy has its own bytes.
  CLogDataPack(unsigned long count, unsigned long const* sizes);
  CLogDataPack(const CLogDataPack& other);
  CLogDataPack& operator=(const CLogDataPack& other);
  // Frees the bytes.
  ~CLogDataPack();

  // A length of 0 stores a text with its zero byte; a different length resizes the field.
  void SetField(unsigned long index, void const* bytes, unsigned long length);
  unsigned char* GetField(unsigned long index);
  unsigned char const* GetField(unsigned long index) const;

  // The packed bytes, owned by the pack, and their size; fields by index, 0 past the last.
  unsigned char const* GetData() const { return mData; }
  uint32_t GetSize() const { return mSize; }
  uint32_t GetFieldCount() const { return mFieldCount; }
  uint32_t GetFieldSize(unsigned long index) const;

  // System allocator, so a pack made in one library can be freed in any other.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

 private:
  void CopyFrom(const CLogDataPack& other);
  void Release();

  unsigned char* mData;
  uint32_t mSize;
  uint32_t* mFieldSizes;
  uint32_t* mFieldOffsets;
  uint32_t mFieldCount;
};
