// Test doubles and helpers of the decoder tests.
#include "VelvikTestSupport.h"

#include <cstdlib>

#include "CodeTables.h"

namespace vktest {

// The second slot of the broker table stays null; only create, register and release are served.
RecordingBroker::RecordingBroker() {
  mFunctions = {&CreateInstance, nullptr, &Register, &Release};
  mpFunctions = &mFunctions;
}

// Until Register stores a create function, and again after Release, creation answers -3; otherwise
// it calls that function with a null function-table pointer.
int RecordingBroker::CreateInstance(IBroker* self, unsigned long, unsigned long, CFFrameworkObject* framework,
                                    IGenericComponent** result) {
  auto* b = static_cast<RecordingBroker*>(self);
  if (b->mpCreate == nullptr) return -3;
  IGenericComponentFunctions* none = nullptr;
  return b->mpCreate(framework, &none, result);
}

// The call is recorded even when mRegisterResult makes it fail, and a failed registration keeps
// any earlier create function.
int RecordingBroker::Register(IRegistrationBroker* self, unsigned long id, unsigned long a, unsigned long c,
                              ComponentCreateFunction create) {
  auto* b = static_cast<RecordingBroker*>(self);
  b->mCalls.push_back({"register", id, a, c});
  if (b->mRegisterResult != 0) return b->mRegisterResult;
  b->mpCreate = create;
  return 0;
}

// Clearing mpCreate makes every later CreateInstance answer -3.
int RecordingBroker::Release(IRegistrationBroker* self, unsigned long id, unsigned long a) {
  auto* b = static_cast<RecordingBroker*>(self);
  b->mCalls.push_back({"release", id, a, 0});
  b->mpCreate = nullptr;
  return 0;
}

// Put(5, 3) appends the bits 1, 0, 1.
void BitWriter::Put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) mBits.push_back((value >> i) & 1);
}

// Index is value minus the table's offset; a value outside the table aborts the test. With offset
// -32, value 0 takes index 32: length table[66], code table[67].
void BitWriter::PutCode(const int16_t* table, int value) {
  int index = value - table[1];
  if (index < 0 || index >= table[0]) abort();
  Put(static_cast<uint16_t>(table[3 + 2 * index]), table[2 + 2 * index]);
}

// Bit 0 is the top bit of byte 0; ten bits give two bytes, the last six bits zero.
std::vector<unsigned char> BitWriter::Bytes() const {
  std::vector<unsigned char> out((mBits.size() + 7) / 8, 0);
  for (size_t i = 0; i < mBits.size(); ++i)
    if (mBits[i]) out[i / 8] |= 0x80 >> (i % 8);
  return out;
}

// Size code 0 writes 8-bit width and height, 1 writes 16-bit ones, and any other code writes none;
// each extra byte follows a 1 flag bit, and a 0 bit ends them.
void PutHeader(BitWriter& w, const HeaderFields& h) {
  w.Put(1, 17);
  w.Put(h.version, 5);
  w.Put(h.temporal, 8);
  w.Put(h.sizeCode, 3);
  if (h.sizeCode == 0) {
    w.Put(h.width, 8);
    w.Put(h.height, 8);
  } else if (h.sizeCode == 1) {
    w.Put(h.width, 16);
    w.Put(h.height, 16);
  }
  w.Put(h.type, 2);
  w.Put(h.deblock, 1);
  w.Put(h.quant, 5);
  for (int byte : h.extra) {
    w.Put(1, 1);
    w.Put(byte, 8);
  }
  w.Put(0, 1);
}

HeaderFields SizedHeader(int type, int width, int height, int quant, int version) {
  HeaderFields h;
  h.sizeCode = 0;
  h.width = width;
  h.height = height;
  h.type = type;
  h.quant = quant;
  h.version = version;
  return h;
}

std::vector<unsigned char> EmptyPicture(int sizeCode, int width, int height, int tagByte) {
  BitWriter w;
  if (tagByte >= 0) w.Put(tagByte, 8);
  HeaderFields h;
  h.sizeCode = sizeCode;
  h.width = width;
  h.height = height;
  h.type = 3;
  PutHeader(w, h);
  return w.Bytes();
}

}  // namespace vktest
