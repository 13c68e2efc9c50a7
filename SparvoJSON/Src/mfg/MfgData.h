// The manufacturing record: one 4096-byte block kept twice in NOR flash (MfgData0 and
// MfgData1), with a CRC-32 in its last four bytes. Private to the data library.
#pragma once
#include <cstdint>
#include <string>

class CPartition;

// Touch-screen pressure block, stored and handed over as opaque bytes.
struct ts_pressure_data {
  unsigned char bytes[96];
};

class CMfgData {
 public:
  enum {
    kRecordSize = 4096,
    kPathSize = 32,  // room for any path GetNorPartitionFilename writes
    kSerialBufferSize = 24,
  };

  CMfgData();
  ~CMfgData();  // releases what Exit() would
  CMfgData(const CMfgData&) = delete;
  CMfgData& operator=(const CMfgData&) = delete;

  int Init();
  int Exit();
  int Update();
  int SetMfgMode(bool on);

  // Copy between the loaded record and the caller; return the count copied (0 when refused).
  int Read(unsigned char* dst, int offset, int length);
  int Write(unsigned char* src, int offset, int length);

  // Field access: 0 when the whole field was copied, else 1.
  int GetTSCalData(int* values);
  int SetTSCalData(int* values);
  int GetBLCalData(int& value);
  int SetBLCalData(int value);
  int GetADCCalData(int& first, int& second);
  int SetADCCalData(int first, int second);
  int GetAudioGain(int& value);
  int SetAudioGain(int value);
  int GetSerialNumberRaw(char* text);
  int SetSerialNumberRaw(char const* text);
  int GetSNValidFlag(bool& valid);
  int SetSNValidFlag(bool valid);
  int GetSirasBarcode(char* text);
  int SetSirasBarcode(char const* text);
  int GetLocale(char* text);
  int SetLocale(char const* text);
  int GetTSPressure(ts_pressure_data* data);
  int SetTSPressure(ts_pressure_data* data);
  int GetSoftBoardId(int& value);
  int SetSoftBoardId(int value);
  int GetAclBias(int* values);
  int SetAclBias(int* values);
  int GetMfgVersion(int& value);
  int SetMfgVersion(int value);
  int GetBL2CalData(int& a, int& b, int& c, int& d, int& e);
  int SetBL2CalData(int a, int b, int c, int d, int e);
  int GetMacAddress(unsigned char* mac);
  int SetMacAddress(unsigned char const* mac);
  int GetIPv6Address(unsigned short* words);
  int SetIPv6Address(unsigned short const* words);
  int GetSku(char* text);
  int SetSku(char const* text);
  // Ten signed 32-bit values, widened to and narrowed from the caller's longs.
  int GetAccelerometerCalData(long* values);
  int SetAccelerometerCalData(long* values);

  unsigned long ComputeCheckSum(unsigned char* record);
  int UpdateCheckSum(unsigned char* record);
  int ValidateCheckSum(unsigned char* record);
  int ValidateCheckSum();

  // `path` must hold kPathSize bytes.
  int GetNorPartitionFilename(char* path, int index);
  int GetNORMfgSectorData(int index, unsigned char* buffer);
  int ValidateNORMfgSector(int index);
  int GetNorChecksumResults(int& first, int& second);

  // `text` must hold kSerialBufferSize bytes.
  int GetSerialNumber(char* text);
  int SetSerialNumber(char const* text);

  int GetComponentType(int component, char* text, int size);
  int SetComponentType(int component, char const* text);

 private:
  int GetField(int offset, int size, void* dst);
  int SetField(int offset, int size, const void* src);
  // A text field: the text up to its end or the field's size, the rest zero; never reads
  // past the caller's terminator.
  int SetTextField(int offset, int size, char const* text);
  int GetInts(int offset, int count, int* values);
  int SetInts(int offset, int count, const int* values);
  int WriteCopy(CPartition* partition);

  CPartition* mPart0;
  CPartition* mPart1;
  CPartition* mPrimary;    // the copy that was loaded
  CPartition* mSecondary;  // the other one
  unsigned char* mBuffer;
  bool mMfgMode;
  int32_t mChecksum0;  // -1 not examined, 0 valid, 1 invalid
  int32_t mChecksum1;
};

namespace SparvoInternal {
// The locale of a record that loads, cut to five characters ("en-us"); "" when the record
// cannot be read or holds none.
std::string RecordedLocale();
}  // namespace SparvoInternal
