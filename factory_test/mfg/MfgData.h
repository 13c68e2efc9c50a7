// CMfgData (factory variant): the 4096-byte manufacturing record kept twice in NOR flash
// ("MfgData0", "MfgData1"), with a running xor-and-increment sum in its last four bytes.
// Distinct from the data library's class of the same name (other checksum, shorter barcode).
#pragma once
#include <cstdint>

class CPartition;

class CMfgData {
 public:
  enum {
    kRecordSize = 4096,
    kPathSize = 16,  // room for any path GetNorPartitionFilename writes
  };
  // Update refuses to write: Init found no valid copy although the partitions hold data
  // (a record this variant can't read, such as the data library's).
  static constexpr int kErrForeignRecord = 16;

  CMfgData();
  ~CMfgData();  // releases what Exit() would
  CMfgData(const CMfgData&) = delete;
  CMfgData& operator=(const CMfgData&) = delete;

  int Init();
  int Exit();
  int Update();
  int SetMfgMode(bool on);

  // Copy between the caller and the loaded record: `length`, or 0 when the range leaves
  // the record or nothing is loaded.
  int Read(unsigned char* dst, int offset, int length);
  int Write(unsigned char* src, int offset, int length);

  unsigned long ComputeCheckSum(unsigned char* record);  // 1 for no record
  int UpdateCheckSum(unsigned char* record);
  int ValidateCheckSum(unsigned char* record);  // 0 valid, 1 not
  int ValidateCheckSum();

  // `path` holds kPathSize bytes. 0, or 6.
  int GetNorPartitionFilename(char* path, int index);
  int GetNORMfgSectorData(int index, unsigned char* buffer);
  int ValidateNORMfgSector(int index);

  // Fields: 0, or 1 when the copy was short.
  int GetTSCalData(int* values);
  int SetTSCalData(int* values);
  int GetBLCalData(int& value);
  int SetBLCalData(int value);
  int GetADCCalData(int& first, int& second);
  int SetADCCalData(int first, int second);
  int GetAudioGain(int& value);
  int SetAudioGain(int value);
  int GetSerialNumber(char* text);  // 24 bytes as stored
  int SetSerialNumber(const char* text);
  int GetSNValidFlag(bool& valid);
  int SetSNValidFlag(bool valid);
  int GetSirasBarcode(char* text);  // 10 bytes as stored
  int SetSirasBarcode(const char* text);

 private:
  int GetInts(int offset, int count, int* values);
  int SetInts(int offset, int count, const int* values);
  int WriteCopy(CPartition* partition);

  CPartition* mPart0;
  CPartition* mPart1;
  CPartition* mReadPart;  // the copy Init accepted
  CPartition* mOtherPart;
  unsigned char* mBuffer;
  bool mMfgMode;
  bool mForeign;  // no valid copy, yet the partitions are not blank
};
