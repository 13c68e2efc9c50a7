// Note synthesis from a patch set: region and articulation lookup, pitch, resampling and the
// volume envelope, all on the 22050 Hz clock.
#include "sound/PatchManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sound/MidiDecomp.h"
#include "sound/MidiRenderer.h"

namespace {
const double kRate = 22050.0;
// Longest note made (about 12 minutes): a bigger one stays silent.
const uint32_t kMaxNoteSamples = 16u << 20;

double TimeCents(int32_t t) { return std::pow(2.0, t / 78643200.0); }
}  // namespace

CPatchManager::CPatchManager() : mScratch(1u << 19) {
  CMidiDecomp::InitTables();
  for (int i = 0; i <= 960; ++i) mAttenuation[i] = std::pow(10.0, -i / 200.0);
}

CPatchManager* CPatchManager::GetInstance() {
  static CPatchManager* manager = new CPatchManager;  // lives for the process
  return manager;
}

int16_t* CPatchManager::GetPatch(uint16_t bank, uint8_t program, uint8_t key, uint8_t velocity, uint8_t volume,
                                 bool drum, uint32_t duration, unsigned long* extra, uint32_t* samples) {
  const unsigned char* instrument = CPatchBank::FindInstrument(bank, program, drum);
  if (instrument == nullptr) return nullptr;
  CSampleInfo info;
  info.drum = drum;
  if (!FindRegion(instrument, key, velocity, &info)) return nullptr;
  return GetSamples(info, program, key, velocity, volume, duration, extra, samples);
}

int CPatchManager::FindRegion(const unsigned char* instrument, uint8_t key, uint8_t velocity, CSampleInfo* info) {
  const unsigned char* body = instrument + 12;
  const uint32_t length = ListLength(instrument);
  const unsigned char* insh = FindSubChunk(body, length, "insh", 0);
  const unsigned char* lrgn = FindList(body, length, "lrgn", 0);
  if (insh == nullptr || BodyLength(insh) < 4 || lrgn == nullptr) return 0;
  const unsigned char* found = nullptr;
  uint32_t offset = 0;
  for (uint32_t n = ReadU32(insh + 8); n > 0; --n) {
    const unsigned char* rgn = FindList(lrgn + 12, ListLength(lrgn), "rgn ", offset);
    if (rgn == nullptr) break;
    offset = static_cast<uint32_t>(rgn - (lrgn + 12)) + 8 + BodyLength(rgn);
    const unsigned char* rgnh = FindSubChunk(rgn + 12, ListLength(rgn), "rgnh", 0);
    if (rgnh == nullptr || BodyLength(rgnh) < 8) continue;
    const unsigned char* r = rgnh + 8;
    if (key < ReadU16(r) || key > ReadU16(r + 2) || ReadU16(r + 4) > velocity) continue;
    if (ReadU16(r + 6) >= velocity) found = rgn;
  }
  if (found == nullptr) return 0;
  const unsigned char* wsmp = FindSubChunk(found + 12, ListLength(found), "wsmp", 0);
  if (wsmp != nullptr && BodyLength(wsmp) >= 20) {
    const unsigned char* w = wsmp + 8;
    info->unityNote = ReadU16(w + 4);
    info->fineTune = static_cast<int16_t>(ReadU16(w + 6));
    uint32_t loops = ReadU32(w + 16);
    uint32_t size = ReadU32(w);
    // In 64 bits: a header size near 4 GB must not wrap past the bound.
    for (uint32_t i = 0; i < loops && uint64_t{size} + 16 * (uint64_t{i} + 1) <= BodyLength(wsmp); ++i) {
      info->loopStart = ReadU32(w + size + 16 * i + 8);
      info->loopLength = ReadU32(w + size + 16 * i + 12);
    }
  }
  const unsigned char* wlnk = FindSubChunk(found + 12, ListLength(found), "wlnk", 0);
  if (wlnk != nullptr && BodyLength(wlnk) >= 12) info->wave = ReadU32(wlnk + 16);
  FindArticulation(found, info);
  return 1;
}

void CPatchManager::FindArticulation(const unsigned char* region, CSampleInfo* info) {
  const unsigned char* lart = FindList(region + 12, ListLength(region), "lart", 0);
  if (lart == nullptr) return;
  info->articulation = true;
  for (uint32_t offset = 0;;) {
    const unsigned char* art = FindSubChunk(lart + 12, ListLength(lart), "art1", offset);
    if (art == nullptr) return;
    offset = static_cast<uint32_t>(art - (lart + 12)) + 8 + BodyLength(art);
    const uint32_t length = BodyLength(art);
    if (length < 8) continue;
    const unsigned char* a = art + 8;
    const uint32_t size = ReadU32(a);
    const uint32_t blocks = ReadU32(a + 4);
    for (uint32_t i = 0; i < blocks && size <= length && (length - size) / 12 > i; ++i) {
      const unsigned char* c = a + size + 12 * i;
      const uint16_t source = ReadU16(c);
      const uint16_t destination = ReadU16(c + 4);
      const int32_t scale = static_cast<int32_t>(ReadU32(c + 8));
      if (destination == 0x206) {
        if (source == 0) info->attackTime = scale;
        if (source == 2) info->velocityToAttack = scale;
      } else if (destination == 0x207) {
        if (source == 0) info->decayTime = scale;
        if (source == 3) info->keyToDecay = scale;
      } else if (destination == 0x209) {
        info->releaseTime = scale;
      } else if (destination == 0x20A) {
        info->sustainLevel = scale;
      }
    }
  }
}

int16_t* CPatchManager::GetSamples(const CSampleInfo& info, uint8_t, uint8_t key, uint8_t velocity, uint8_t volume,
                                   uint32_t duration, unsigned long* extra, uint32_t* samples) {
  if (info.wave >= mWaves.size() || mWaves[info.wave].data == nullptr || mWaves[info.wave].samples == 0) {
    return nullptr;
  }
  const Wave& wave = mWaves[info.wave];
  unsigned index = velocity * volume / 127u;
  const double g = CMidiDecomp::volTable[index > 127 ? 127 : index];
  const double gainDb = g > 0 ? 20 * std::log10(g) : -96;

  double attack = 0, decay = 0, sustain = 0, release = 0, level = 1;
  if (info.articulation) {
    attack = info.attackTime != 0 ? TimeCents(info.attackTime) * kRate : 0;
    const double fullDecay = TimeCents(info.decayTime) * kRate;
    level = info.sustainLevel / 65536000.0;
    const double sustainDb = level > 0 ? 20 * std::log10(level) : -96;
    decay = std::fabs(sustainDb / 96) * fullDecay;
    if (std::isnan(decay)) decay = 0;  // an endless decay to a level it is already at
    if (duration < attack + decay) {
      if (duration < attack) {
        attack = duration;
        decay = 0;
        level = (duration / kRate) / TimeCents(info.attackTime);
      } else {
        decay = duration - attack;
        level = 1 - ((duration - attack) / kRate) / TimeCents(info.decayTime);
      }
    } else {
      sustain = duration - attack - decay;
    }
    release = TimeCents(info.releaseTime) * std::fabs(sustainDb + gainDb + 76) / 96 * kRate;
  }
  const double total = duration + release;
  if (!(total < kMaxNoteSamples)) return nullptr;
  const uint32_t length = static_cast<uint32_t>(total);
  const uint32_t releaseSamples = length - duration;

  // Pitch: the step through the wave for this key, at the wave's own rate.
  const double unity = CMidiDecomp::freqMap[info.unityNote & 127];
  double step = (2 * unity - unity * std::pow(2.0, info.fineTune / 1200.0)) / CMidiDecomp::freqMap[key & 127];
  if (wave.rate != 22050 && wave.rate != 0) step /= wave.rate / kRate;
  if (!(step > 0) || !(length / step < kMaxNoteSamples)) return nullptr;

  // Source: the wave, its loop repeated, or zeros after its end.
  const uint32_t need = static_cast<uint32_t>(length / step);
  if (mScratch.size() < need) mScratch.resize(need);
  const bool looped =
      info.loopLength != 0 && info.loopStart < wave.samples && info.loopLength <= wave.samples - info.loopStart;
  for (uint32_t i = 0; i < need; ++i) {
    uint32_t at = i;
    if (looped && at >= info.loopStart + info.loopLength) {
      at = info.loopStart + (at - info.loopStart) % info.loopLength;
    }
    int16_t s = 0;
    if (at < wave.samples) {
      s = wave.bits == 16 ? static_cast<int16_t>(ReadU16(wave.data + 2 * at))
                          : static_cast<int16_t>((wave.data[at] - 128) * 256);
    }
    mScratch[i] = s;
  }
  int16_t* out = static_cast<int16_t*>(MIDI_Malloc(sizeof(int16_t) * (length ? length : 1)));
  if (out == nullptr) return nullptr;
  std::memset(out, 0, sizeof(int16_t) * length);
  if (step < 1) {
    Downsample(mScratch.data(), out, need, length, step);
  } else {
    Upsample(mScratch.data(), out, need, length, step);
  }

  // Envelope.
  if (!info.articulation) {
    const uint32_t head = 2 * length / 10;
    const uint32_t rest = length - head;
    for (uint32_t i = 0; i < length; ++i) {
      double f = i < head ? g : g * (length - i) / static_cast<double>(rest);
      out[i] = static_cast<int16_t>(out[i] * f);
    }
  } else {
    const uint32_t a = static_cast<uint32_t>(attack), d = static_cast<uint32_t>(decay);
    const uint32_t s = static_cast<uint32_t>(sustain);
    for (uint32_t i = 0; i < length; ++i) {
      double f;
      if (i >= duration) {
        uint32_t k = i - duration;
        f = g * mAttenuation[releaseSamples ? uint64_t{k} * 960 / releaseSamples : 960];
      } else if (i < a) {
        out[i] = static_cast<int16_t>(out[i] * (int64_t{i} * static_cast<int64_t>(g * 100000) / a) / 100000);
        continue;
      } else if (i < a + d) {
        f = g * mAttenuation[uint64_t{i - a} * 960 / d];
      } else if (i < a + d + s) {
        f = g * level;
      } else {
        f = g * level;
      }
      out[i] = static_cast<int16_t>(out[i] * f);
    }
    // A release that ends in near-silence is cut there.
    uint32_t quiet = 0;
    while (quiet < releaseSamples && std::abs(out[length - 1 - quiet]) <= 15) ++quiet;
    release = releaseSamples - quiet;
  }
  *extra = static_cast<unsigned long>(release);
  *samples = length;
  return out;
}

void Upsample(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount, double step) {
  if (outCount == 0) return;
  for (uint32_t i = 0; i < inCount; ++i) {
    double at = std::round(i * step);
    out[at < outCount - 1 ? static_cast<uint32_t>(at) : outCount - 1] = in[i];
  }
}

void Downsample(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount, double step) {
  if (inCount == 0) return;
  for (uint32_t j = 0; j < outCount; ++j) {
    double at = std::round(j / step);
    out[j] = in[at < inCount - 1 ? static_cast<uint32_t>(at) : inCount - 1];
  }
}

void Upsample1(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount) {
  std::memcpy(out, in, sizeof(int16_t) * (inCount < outCount ? inCount : outCount));
}

void Downsample1(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount) {
  Upsample1(in, out, inCount, outCount);
}
