// Test doubles and helpers of the decoder tests: a broker that records registrations and a bit
// writer for hand-made pictures; the allocator and fixture readers are in VelvikFixtures.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <velvik/VideoCodec.h>
#include "VelvikFixtures.h"

namespace vktest {

// Records RegisterComponent and ReleaseComponent and creates through the registered function.
class RecordingBroker : public IRegistrationBroker {
 public:
  RecordingBroker();
  struct Call {
    std::string mWhat;
    unsigned long mId, mA, mB;
  };
  std::vector<Call> mCalls;
  ComponentCreateFunction mpCreate = nullptr;
  int mRegisterResult = 0;

 private:
  static int CreateInstance(IBroker*, unsigned long, unsigned long, CFFrameworkObject*, IGenericComponent**);
  static int Register(IRegistrationBroker*, unsigned long, unsigned long, unsigned long, ComponentCreateFunction);
  static int Release(IRegistrationBroker*, unsigned long, unsigned long);
  IRegistrationBrokerFunctions mFunctions;
};

// Writes bits most significant first.
class BitWriter {
 public:
  void Put(uint32_t value, int bits);
  void PutCode(const int16_t* table, int value);  // the code of a value in a code table
  std::vector<unsigned char> Bytes() const;       // padded with zero bits
  size_t BitCount() const { return mBits.size(); }

 private:
  std::vector<bool> mBits;
};

struct HeaderFields {
  int version = 1, temporal = 0, sizeCode = 4, width = 0, height = 0, type = 0, deblock = 0, quant = 8;
  std::vector<int> extra;  // extra-information bytes
};
void PutHeader(BitWriter& w, const HeaderFields& h);
// A header with 8-bit sizes (size code 0).
HeaderFields SizedHeader(int type, int width, int height, int quant = 8, int version = 1);
// A picture of type 3 (nothing to decode) of the given size code, behind a tag byte when
// tagByte is not negative.
std::vector<unsigned char> EmptyPicture(int sizeCode, int width = 0, int height = 0, int tagByte = -1);

}  // namespace vktest
