// Test doubles and helpers of the decoder tests.
#include "VelvikTestSupport.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CodeTables.h"

namespace vktest {

CountingAllocator::CountingAllocator() {
  mFunctions = {&New, &ZeroNew, &Delete};
  mpFunctions = &mFunctions;
}

CountingAllocator::~CountingAllocator() {
  for (auto& block : mLive) free(const_cast<void*>(block.first));
}

size_t CountingAllocator::LiveBytes() const {
  size_t total = 0;
  for (auto& block : mLive) total += block.second;
  return total;
}

void* CountingAllocator::Take(unsigned long size, bool zero) {
  ++mCount;
  if (mFailAt != 0 && mCount == mFailAt) return nullptr;
  void* block = zero ? calloc(1, size ? size : 1) : malloc(size ? size : 1);
  if (block != nullptr) mLive[block] = size;
  return block;
}

void* CountingAllocator::New(IAllocator* self, unsigned long size) {
  return static_cast<CountingAllocator*>(self)->Take(size, false);
}

void* CountingAllocator::ZeroNew(IAllocator* self, unsigned long size) {
  return static_cast<CountingAllocator*>(self)->Take(size, true);
}

void CountingAllocator::Delete(IAllocator* self, void* block) {
  auto* a = static_cast<CountingAllocator*>(self);
  auto it = a->mLive.find(block);
  if (it == a->mLive.end()) {
    ++a->mBadDeletes;
    return;
  }
  a->mLive.erase(it);
  free(block);
}

RecordingBroker::RecordingBroker() {
  mFunctions = {&CreateInstance, nullptr, &Register, &Release};
  mpFunctions = &mFunctions;
}

int RecordingBroker::CreateInstance(IBroker* self, unsigned long, unsigned long,
                                    CFFrameworkObject* framework, IGenericComponent** result) {
  auto* b = static_cast<RecordingBroker*>(self);
  if (b->mpCreate == nullptr) return -3;
  IGenericComponentFunctions* none = nullptr;
  return b->mpCreate(framework, &none, result);
}

int RecordingBroker::Register(IRegistrationBroker* self, unsigned long id, unsigned long a,
                              unsigned long c, ComponentCreateFunction create) {
  auto* b = static_cast<RecordingBroker*>(self);
  b->mCalls.push_back({"register", id, a, c});
  if (b->mRegisterResult != 0) return b->mRegisterResult;
  b->mpCreate = create;
  return 0;
}

int RecordingBroker::Release(IRegistrationBroker* self, unsigned long id, unsigned long a) {
  auto* b = static_cast<RecordingBroker*>(self);
  b->mCalls.push_back({"release", id, a, 0});
  b->mpCreate = nullptr;
  return 0;
}

void BitWriter::Put(uint32_t value, int bits) {
  for (int i = bits - 1; i >= 0; --i) mBits.push_back((value >> i) & 1);
}

void BitWriter::PutCode(const int16_t* table, int value) {
  int index = value - table[1];
  if (index < 0 || index >= table[0]) abort();
  Put(static_cast<uint16_t>(table[3 + 2 * index]), table[2 + 2 * index]);
}

std::vector<unsigned char> BitWriter::Bytes() const {
  std::vector<unsigned char> out((mBits.size() + 7) / 8, 0);
  for (size_t i = 0; i < mBits.size(); ++i)
    if (mBits[i]) out[i / 8] |= 0x80 >> (i % 8);
  return out;
}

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

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  unsigned char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  fclose(f);
  return bytes;
}

namespace {
uint32_t Be(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
}  // namespace

std::vector<std::vector<unsigned char>> ReadFlvVideoTags(const std::string& path) {
  std::vector<std::vector<unsigned char>> tags;
  std::vector<unsigned char> file = ReadFile(path);
  if (file.size() < 9 || memcmp(file.data(), "FLV", 3) != 0) return tags;
  size_t pos = Be(&file[5], 4) + 4;  // header, then the first previous-tag-size
  while (pos + 11 <= file.size()) {
    int type = file[pos] & 0x1F;
    size_t size = Be(&file[pos + 1], 3);
    size_t body = pos + 11;
    if (body + size > file.size()) break;
    if (type == 9) tags.emplace_back(file.begin() + body, file.begin() + body + size);
    pos = body + size + 4;
  }
  return tags;
}

std::string FixturePath(const std::string& name) {
  return std::string(VELVIK_FIXTURE_DIR) + "/" + name;
}

std::vector<unsigned char> ReadGzip(const std::string& path) {
  std::vector<unsigned char> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  unsigned char buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  gzclose(f);
  return out;
}

}  // namespace vktest
