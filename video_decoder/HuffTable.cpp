// Building and freeing the multi-level decode tables.
#include "HuffTable.h"

#include "H263Decoder.h"
#include "VelvikSupport.h"

namespace {

// A level has one entry for each value of the next 8 bits of the stream.
const int kLevelEntries = 256;

HuffEntry* NewLevel(DecodeInstance_t* decoder) {
  // Entries no code reaches must read as length 0 with no next level, because FifoDecode treats
  // them as invalid.
  return static_cast<HuffEntry*>(decoder->mpSupport->VKAllocPtrSet(kLevelEntries * sizeof(HuffEntry), 0));
}

}  // namespace

int BuildHuffDecodeTable(DecodeInstance_t* decoder, const int16_t* codes, void** result) {
  if (result == nullptr) return 1;
  *result = nullptr;
  if (decoder == nullptr || decoder->mpSupport == nullptr || codes == nullptr) return 1;
  HuffEntry* root = NewLevel(decoder);
  if (root == nullptr) return 1;
  // The code array is laid out as a count, a value offset, then one (length, bits) pair per code.
  int count = codes[0];
  int offset = codes[1];
  for (int i = 0; i < count; ++i) {
    int length = codes[2 + 2 * i];
    uint32_t bits = static_cast<uint16_t>(codes[3 + 2 * i]);
    if (length < 1 || length > 16) continue;  // the tables hold no such code
    HuffEntry* level = root;
    int rest = length;
    // Each full 8 bits above the last chunk selects or creates a deeper level. For example, an
    // 11-bit code takes its top 8 bits here, leaving rest = 3.
    while (rest > 8) {
      rest -= 8;
      HuffEntry& e = level[(bits >> rest) & 0xFF];
      if (e.mpNext == nullptr) {
        e.mpNext = NewLevel(decoder);
        if (e.mpNext == nullptr) {
          // On failure, the partly built tree is freed as a whole, and *result stays null.
          FreeHuffDecodeTable(decoder, root);
          return 1;
        }
      }
      level = e.mpNext;
    }
    uint32_t chunk = bits & ((1u << rest) - 1);
    uint32_t first = chunk << (8 - rest);
    uint32_t last = ((chunk + 1) << (8 - rest)) - 1;
    // Every index that starts with the chunk gets the code. With rest = 3, that is 32 entries,
    // from chunk << 5 to chunk << 5 | 31. A later code with the same prefix overwrites an earlier
    // one.
    for (uint32_t k = first; k <= last; ++k) {
      level[k].mValue = i + offset;
      level[k].mLength = length;
    }
  }
  *result = root;
  return 0;
}

void FreeHuffDecodeTable(DecodeInstance_t* decoder, void* table) {
  if (table == nullptr || decoder == nullptr || decoder->mpSupport == nullptr) return;
  auto* level = static_cast<HuffEntry*>(table);
  // Deeper levels are freed first, then this level.
  for (int k = 0; k < kLevelEntries; ++k)
    if (level[k].mpNext != nullptr) FreeHuffDecodeTable(decoder, level[k].mpNext);
  decoder->mpSupport->VKFreePtr(level);
}
