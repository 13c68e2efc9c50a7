// Random field sizes and SetField calls (values from the input or from the pack itself):
// the pack must stay consistent and within its cap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <SparvoJSON/LogDataPack.h>

namespace {
uint32_t Take(const uint8_t*& data, size_t& size, unsigned bytes) {
  uint32_t v = 0;
  for (unsigned i = 0; i < bytes && size > 0; ++i, ++data, --size) v |= static_cast<uint32_t>(*data) << (8 * i);
  return v;
}

void Check(const CLogDataPack& pack) {
  uint32_t total = 0;
  for (uint32_t i = 0; i < pack.GetFieldCount(); ++i) {
    if (pack.GetField(i) != pack.GetData() + total || pack.GetFieldSize(i) == 0) abort();
    total += pack.GetFieldSize(i);
  }
  if (total != pack.GetSize() || total > CLogDataPack::kMaxSize) abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned long count = Take(data, size, 1) % 8;
  std::vector<unsigned long> sizes;
  for (unsigned long i = 0; i < count; ++i) sizes.push_back(Take(data, size, 2));
  CLogDataPack pack(count, sizes.empty() ? nullptr : sizes.data());
  Check(pack);
  while (size >= 4) {
    unsigned long index = Take(data, size, 1) % 9;
    unsigned mode = Take(data, size, 1);
    unsigned long length = Take(data, size, 2) % 512;
    const void* source = data;
    if ((mode & 1) != 0 && pack.GetSize() > 0) {
      // A value from inside the pack: read no further than the pack's end, whatever the length.
      source = pack.GetData() + (mode >> 1) % pack.GetSize();
    } else {
      // A caller's value lies within what it passes, and its text ends.
      if (size == 0) break;
      if (length > size) length = size;
      if (length == 0 && std::find(data, data + size, 0) == data + size) length = 1;
    }
    pack.SetField(index, source, length);
    Check(pack);
    CLogDataPack copy(pack);
    Check(copy);
  }
  return 0;
}
