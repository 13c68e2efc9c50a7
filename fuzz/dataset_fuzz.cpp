// Fuzzes LoadDataset with a blob and a relocation list cut from the input, written as files
// under a private device root, and checks the result against a plain model of relocation.
// Input: two bytes (little-endian) choosing where the blob ends, then the blob, then the list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <SparvoJSON/Dataset.h>
#include "FuzzFiles.h"

namespace {

const char kBlob[] = "/d/f.dsetBin";
const char kList[] = "/d/f.relinkBin";

uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The expected blob, or false when the pair must be refused.
bool Model(const uint8_t* blob, size_t blobSize, const uint8_t* list, size_t listSize, uintptr_t base,
           std::vector<uint8_t>& out) {
  if (blobSize == 0 || listSize < 4) return false;
  out.assign(blob, blob + blobSize);
  std::vector<size_t> offsets;
  for (size_t i = 0; i + 4 <= listSize; i += 4) {
    const uint32_t at = Word(list + i);
    if (static_cast<uint64_t>(at) + 4 > blobSize || Word(blob + at) > blobSize) return false;
    offsets.push_back(at);
  }
  for (size_t at : offsets) {
    const uint32_t v = Word(&out[at]) + static_cast<uint32_t>(base);
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t rest = size - 2;
  const size_t blobSize = (data[0] | data[1] << 8) % (rest + 1);
  const uint8_t* blob = data + 2;
  const uint8_t* list = blob + blobSize;
  const size_t listSize = rest - blobSize;
  fuzzfiles::Put(kBlob, blob, blobSize);
  fuzzfiles::Put(kList, list, listSize);

  boost::shared_array<unsigned char> loaded = LoadDataset(kBlob, kList);
  std::vector<uint8_t> expected;
  const bool ok = Model(blob, blobSize, list, listSize, reinterpret_cast<uintptr_t>(loaded.get()), expected);
  if (ok != static_cast<bool>(loaded)) abort();
  if (ok && memcmp(loaded.get(), expected.data(), blobSize) != 0) abort();
  return 0;
}
