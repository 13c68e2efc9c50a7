// Banks of instruments by MIDI bank number, and the patch manager's RIFF walking and loaders.
#include <algorithm>
#include <cstring>
#include <functional>

#include "sound/PatchManager.h"

CPatchBank* CPatchBank::s_pBanks = nullptr;
CPatchBank* CPatchBank::s_pBankZero = nullptr;
CPatchBank* CPatchBank::s_pDrumBank = nullptr;

// Little-endian readers, the byte order in which RIFF stores its numbers.
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t ReadU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

CPatchBank* CPatchBank::ForField(uint32_t field) {
  // The top bit of the field marks the one shared drum bank, whatever its number. For the others,
  // bits 8 to 14 are the high seven bits and bits 0 to 6 the low: field 0x0105 gives 1 × 128 + 5 =
  // 133.
  const bool drum = (field & 0x80000000u) != 0;
  const uint32_t number = ((field >> 8) & 0x7F) * 128 + (field & 0x7F);
  if (drum) {
    if (s_pDrumBank == nullptr) {
      s_pDrumBank = new CPatchBank;
      s_pDrumBank->mDrum = true;
    }
    return s_pDrumBank;
  }
  for (CPatchBank* b = s_pBanks; b != nullptr; b = b->mNext) {
    if (b->mBank == number) return b;
  }
  // A missing bank is made and put at the head of the list. Bank 0 is also remembered as the
  // fallback for FindInstrument.
  CPatchBank* b = new CPatchBank;
  b->mBank = number;
  b->mNext = s_pBanks;
  s_pBanks = b;
  if (number == 0) s_pBankZero = b;
  return b;
}

const unsigned char* CPatchBank::FindInstrument(uint16_t bank, uint8_t program, bool drum) {
  // The program is masked to 0 to 127 so that it always indexes mInstruments.
  program &= 0x7F;
  if (drum) {
    if (s_pDrumBank == nullptr) return nullptr;
    // A drum program with no instrument falls back to the first drum program that has one.
    if (s_pDrumBank->mInstruments[program] != nullptr) return s_pDrumBank->mInstruments[program];
    for (const unsigned char* i : s_pDrumBank->mInstruments) {
      if (i != nullptr) return i;
    }
    return nullptr;
  }
  for (CPatchBank* b = s_pBanks; b != nullptr; b = b->mNext) {
    if (b->mBank == bank && b->mInstruments[program] != nullptr) return b->mInstruments[program];
  }
  // A melodic program missing from its bank is taken from the same program in bank 0, or from
  // none.
  return s_pBankZero != nullptr ? s_pBankZero->mInstruments[program] : nullptr;
}

void CPatchBank::FreeAll() {
  while (s_pBanks != nullptr) {
    CPatchBank* next = s_pBanks->mNext;
    delete s_pBanks;
    s_pBanks = next;
  }
  delete s_pDrumBank;
  s_pDrumBank = s_pBankZero = nullptr;
}

// The declared length is clamped to the bytes left after the 8-byte header, so an oversized size
// field cannot lead reads past mData + mLength.
uint32_t CPatchManager::BodyLength(const unsigned char* chunk) const {
  uint32_t length = ReadU32(chunk + 4);
  uint32_t room = static_cast<uint32_t>(mData + mLength - (chunk + 8));
  return length > room ? room : length;
}

// Offsets are counted in 64 bits: a size near 4 GB must end the walk, not wrap it back.
const unsigned char* CPatchManager::FindSubChunk(const unsigned char* chunk, uint32_t length, const char* id,
                                                 uint32_t offset) {
  // A chunk is a 4-byte id, a 4-byte size and a body padded to an even length, so a size of 5
  // moves at on by 8 + 5 + 1 = 14.
  for (uint64_t at = offset; at + 8 <= length;) {
    const unsigned char* c = chunk + at;
    if (std::memcmp(c, id, 4) == 0) return c;
    const uint32_t size = ReadU32(c + 4);
    // A chunk whose body would run past the parent's length ends the search.
    if (size > length - at - 8) return nullptr;
    at += 8 + uint64_t{size} + (size & 1);
  }
  return nullptr;
}

const unsigned char* CPatchManager::FindList(const unsigned char* chunk, uint32_t length, const char* type,
                                             uint32_t offset) {
  // Each LIST chunk in turn is checked until one carries the wanted type. Other chunks are stepped
  // over by FindSubChunk.
  for (uint64_t at = offset; at <= length;) {
    const unsigned char* c = FindSubChunk(chunk, length, "LIST", static_cast<uint32_t>(at));
    if (c == nullptr) return nullptr;
    const uint32_t from = static_cast<uint32_t>(c - chunk);
    // The type belongs to the list's header, which lies inside its parent.
    if (length - from < 12) return nullptr;
    const uint32_t size = ReadU32(c + 4);
    // A size below 4 cannot hold the type, so such a list never matches.
    if (size >= 4 && std::memcmp(c + 8, type, 4) == 0) return c;
    if (size > length - from - 8) return nullptr;
    at = uint64_t{from} + 8 + size + (size & 1);
  }
  return nullptr;
}

const unsigned char* CPatchManager::FindRIFF() {
  // The RIFF header is searched byte by byte. It needs 12 bytes for its id, its size and the form
  // type.
  for (uint32_t i = 0; mData != nullptr && i + 12 <= mLength; ++i) {
    if (std::memcmp(mData + i, "RIFF", 4) == 0) return mData + i;
  }
  return nullptr;
}

// Every list of that type inside the patch set's top-level list of the given type; false
// when the patch set has no such top-level list.
bool CPatchManager::EachList(const char* top, const char* type, const std::function<void(const unsigned char*)>& f) {
  const unsigned char* riff = FindRIFF();
  // The named top-level list is looked for in the RIFF body, which starts after the 12-byte
  // header.
  const unsigned char* parent = riff != nullptr ? FindList(riff + 12, ListLength(riff), top, 0) : nullptr;
  if (parent == nullptr) return false;
  const unsigned char* body = parent + 12;
  const uint32_t length = ListLength(parent);
  for (uint32_t offset = 0;;) {
    const unsigned char* list = FindList(body, length, type, offset);
    if (list == nullptr) return true;
    // The next search resumes just past the list found, before the callback runs for it.
    offset = static_cast<uint32_t>(list - body) + 8 + BodyLength(list);
    f(list);
  }
}

int CPatchManager::PreloadInstruments() {
  return EachList("lins", "ins ", [this](const unsigned char* ins) {
    // The instrument header's body holds the region count at 0, the bank field at 4 and the
    // program at 8. These are the chunk offsets 8, 12 and 16.
    const unsigned char* insh = FindSubChunk(ins + 12, ListLength(ins), "insh", 0);
    if (insh == nullptr || BodyLength(insh) < 12) return;
    // A later instrument with the same bank and program replaces the earlier one.
    CPatchBank::ForField(ReadU32(insh + 12))->mInstruments[ReadU32(insh + 16) & 127] = ins;
  });
}

int CPatchManager::PreloadSamples() {
  mWaves.clear();
  // Every wave list adds one mWaves entry, even one with no usable data, so the positions follow
  // the list order.
  return EachList("wvpl", "wave", [this](const unsigned char* wave) {
    const unsigned char* fmt = FindSubChunk(wave + 12, ListLength(wave), "fmt ", 0);
    const unsigned char* data = FindSubChunk(wave + 12, ListLength(wave), "data", 0);
    // The defaults apply when fmt is missing or short: no data, 22050 Hz, 16 bits and a peak of 0.
    Wave w{nullptr, 0, 22050, 16, 0};
    if (fmt != nullptr && BodyLength(fmt) >= 16) {
      // The sample rate is at fmt body offset 4 and the bits per sample at offset 14.
      w.rate = ReadU32(fmt + 12);
      w.bits = ReadU16(fmt + 22);
    }
    if (data != nullptr) {
      w.data = data + 8;
      w.samples = w.bits == 16 ? BodyLength(data) / 2 : BodyLength(data);
      for (uint32_t i = 0; i < w.samples; ++i) {
        // 8-bit samples are unsigned around 128 and are widened to 16 bits: 200 gives (200 - 128)
        // × 256 = 18432.
        const int32_t s = w.bits == 16 ? static_cast<int16_t>(ReadU16(w.data + 2 * i)) : (w.data[i] - 128) * 256;
        w.peak = std::max(w.peak, s < 0 ? -s : s);
      }
    }
    mWaves.push_back(w);
  });
}
