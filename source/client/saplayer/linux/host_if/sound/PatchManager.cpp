// Note synthesis from a patch set: region and articulation lookup, pitch, resampling and the
// volume envelope, all on the 22050 Hz clock.
#include "sound/PatchManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sound/MidiDecomp.h"
#include "sound/MidiRenderer.h"

namespace {
// Every note is made at this rate. Durations, envelope times and window positions all count
// samples at it.
const double kRate = 22050.0;
// Longest note made (about 12 minutes): a bigger one stays silent.
const uint32_t kMaxNoteSamples = 16u << 20;

// DLS time cents are 2^(t / (1200 × 65536)) seconds. A t of 0 gives 1 second, and 1200 × 65536
// gives 2 seconds.
double TimeCents(int32_t t) { return std::pow(2.0, t / 78643200.0); }

// A sample scaled by the envelope, cut to 16 bits as the mixer cuts its sums.
int16_t Saturated(double v) {
  // NaN fails both tests and becomes 0. Values at or below the range clamp to -32768.
  if (!(v > -32768)) return v <= -32768 ? -32768 : 0;
  return v >= 32767 ? 32767 : static_cast<int16_t>(v);
}

// All of a note's samples in one block (MIDI_Malloc'd), or null.
int16_t* Whole(const CTone& tone, uint32_t* samples) {
  // At least one sample is allocated, so a tone of length 0 still gives a block that is not null.
  int16_t* out = static_cast<int16_t*>(MIDI_Malloc(sizeof(int16_t) * (tone.length ? tone.length : 1)));
  if (out == nullptr) return nullptr;
  tone.Render(0, tone.length, out);
  *samples = tone.length;
  return out;
}
}  // namespace

CPatchManager::CPatchManager() : mScratch(1u << 19) {
  CMidiDecomp::InitTables();
  // Entry i is 10^(-i / 200), the amplitude of -i / 10 dB. It runs from 1 at i = 0 down to -96 dB
  // at i = 960.
  for (int i = 0; i <= 960; ++i) mAttenuation[i] = std::pow(10.0, -i / 200.0);
}

CPatchManager* CPatchManager::GetInstance() {
  // The instance is made on the first call and never deleted.
  static CPatchManager* manager = new CPatchManager;  // lives for the process
  return manager;
}

int16_t* CPatchManager::GetPatch(uint16_t bank, uint8_t program, uint8_t key, uint8_t velocity, uint8_t volume,
                                 bool drum, uint32_t duration, unsigned long* extra, uint32_t* samples) {
  CTone tone;
  if (!GetTone(bank, program, key, velocity, volume, drum, duration, &tone, extra)) return nullptr;
  return Whole(tone, samples);
}

int CPatchManager::FindRegion(const unsigned char* instrument, uint8_t key, uint8_t velocity, CSampleInfo* info) {
  const unsigned char* body = instrument + 12;
  const uint32_t length = ListLength(instrument);
  const unsigned char* insh = FindSubChunk(body, length, "insh", 0);
  const unsigned char* lrgn = FindList(body, length, "lrgn", 0);
  // A region search needs the header for the region count and the region list. If either is
  // missing, no region is found.
  if (insh == nullptr || BodyLength(insh) < 4 || lrgn == nullptr) return 0;
  const unsigned char* found = nullptr;
  uint32_t offset = 0;
  // At most the header's count of region lists is walked, and each search resumes after the
  // previous one found.
  for (uint32_t n = ReadU32(insh + 8); n > 0; --n) {
    const unsigned char* rgn = FindList(lrgn + 12, ListLength(lrgn), "rgn ", offset);
    if (rgn == nullptr) break;
    offset = static_cast<uint32_t>(rgn - (lrgn + 12)) + 8 + BodyLength(rgn);
    const unsigned char* rgnh = FindSubChunk(rgn + 12, ListLength(rgn), "rgnh", 0);
    if (rgnh == nullptr || BodyLength(rgnh) < 8) continue;
    const unsigned char* r = rgnh + 8;
    // The region body holds the key low and high at 0 and 2 and the velocity low and high at 4 and
    // 6. Regions outside the key range, or starting above the velocity, are skipped. Of the rest,
    // the last one whose high velocity reaches the note's velocity wins.
    if (key < ReadU16(r) || key > ReadU16(r + 2) || ReadU16(r + 4) > velocity) continue;
    if (ReadU16(r + 6) >= velocity) found = rgn;
  }
  if (found == nullptr) return 0;
  const unsigned char* wsmp = FindSubChunk(found + 12, ListLength(found), "wsmp", 0);
  if (wsmp != nullptr && BodyLength(wsmp) >= 20) {
    const unsigned char* w = wsmp + 8;
    // The wsmp body holds its header size at 0, the unity note at 4, the fine tune at 6 and the
    // loop count at 16. Loop records of 16 bytes follow the header, and only the last one that
    // fits inside the chunk is kept.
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
  // The wave index sits at the link body's offset 8. Without a link, wave 0 is used.
  if (wlnk != nullptr && BodyLength(wlnk) >= 12) info->wave = ReadU32(wlnk + 16);
  FindArticulation(found, info);
  return 1;
}

void CPatchManager::FindArticulation(const unsigned char* region, CSampleInfo* info) {
  // Articulation is switched on once the list exists, even if none of its blocks can be read.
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
    // Connection blocks of 12 bytes follow the header's size, each with its source at 0, its
    // destination at 4 and its scale at 8. A block is read only while it fits wholly within the
    // chunk body.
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

bool CPatchManager::GetTone(uint16_t bank, uint8_t program, uint8_t key, uint8_t velocity, uint8_t volume, bool drum,
                            uint32_t duration, CTone* tone, unsigned long* extra) {
  const unsigned char* instrument = CPatchBank::FindInstrument(bank, program, drum);
  if (instrument == nullptr) return false;
  CSampleInfo info;
  info.drum = drum;
  if (!FindRegion(instrument, key, velocity, &info)) return false;
  return MakeTone(info, key, velocity, volume, duration, tone, extra);
}

bool CPatchManager::MakeTone(const CSampleInfo& info, uint8_t key, uint8_t velocity, uint8_t volume, uint32_t duration,
                             CTone* tone, unsigned long* extra) {
  // A wave index out of range, or a wave with no data or no samples, makes no tone.
  if (info.wave >= mWaves.size() || mWaves[info.wave].data == nullptr || mWaves[info.wave].samples == 0) {
    return false;
  }
  const Wave& wave = mWaves[info.wave];
  // Velocity scaled by channel volume picks the gain, capped at 127: 100 × 100 / 127 = 78.
  unsigned index = velocity * volume / 127u;
  const double g = CMidiDecomp::volTable[index > 127 ? 127 : index];
  // The gain in dB, with silence counted as -96.
  const double gainDb = g > 0 ? 20 * std::log10(g) : -96;

  double attack = 0, decay = 0, release = 0, level = 1;
  if (info.articulation) {
    // An attack of 0 time cents means no attack, not the one second that TimeCents(0) would give.
    attack = info.attackTime != 0 ? TimeCents(info.attackTime) * kRate : 0;
    const double fullDecay = TimeCents(info.decayTime) * kRate;
    // A level is a fraction: the file's value may say anything.
    level = std::min(std::max(info.sustainLevel / 65536000.0, 0.0), 1.0);
    const double sustainDb = level > 0 ? 20 * std::log10(level) : -96;
    // The decay time is for a fall through the whole 96 dB, so it is scaled to the fall down to
    // the sustain level. A level of 0.5 (about -6 dB) takes about 6/96 of it.
    decay = std::fabs(sustainDb / 96) * fullDecay;
    if (std::isnan(decay)) decay = 0;  // an endless decay to a level it is already at
    // A note shorter than its attack and decay cuts the envelope short at its end.
    if (duration < attack + decay) {
      if (duration < attack) {
        attack = duration;
        decay = 0;
        level = (duration / kRate) / TimeCents(info.attackTime);
      } else {
        decay = duration - attack;
        level = 1 - ((duration - attack) / kRate) / TimeCents(info.decayTime);
      }
    }
    // The release time is scaled by |sustainDb + gainDb + 76| / 96. At a sustain and gain of 0 dB,
    // that is 76/96 of the release time.
    release = TimeCents(info.releaseTime) * std::fabs(sustainDb + gainDb + 76) / 96 * kRate;
  }
  const double total = duration + release;
  // The negated test also refuses a NaN or infinite total, so an over-long note makes nothing.
  if (!(total < kMaxNoteSamples)) return false;
  const uint32_t length = static_cast<uint32_t>(total);

  // Pitch: the step through the wave for this key, at the wave's own rate.
  const double unity = CMidiDecomp::freqMap[info.unityNote & 127];
  double step = (2 * unity - unity * std::pow(2.0, info.fineTune / 1200.0)) / CMidiDecomp::freqMap[key & 127];
  // The step counts note samples per source sample. A 44100 Hz wave halves it, so each note sample
  // reads every second wave sample.
  if (wave.rate != 22050 && wave.rate != 0) step /= wave.rate / kRate;
  // A step that is not positive (or is NaN), or too many source samples, makes nothing.
  if (!(step > 0) || !(length / step < kMaxNoteSamples)) return false;

  tone->data = wave.data;
  tone->waveSamples = wave.samples;
  tone->bits = wave.bits;
  // The loop is used only when it lies wholly inside the wave.
  tone->looped =
      info.loopLength != 0 && info.loopStart < wave.samples && info.loopLength <= wave.samples - info.loopStart;
  tone->loopStart = info.loopStart;
  tone->loopLength = info.loopLength;
  // The source samples behind the note: a length of 22050 at step 0.5 needs 44100 of them.
  tone->need = static_cast<uint32_t>(length / step);
  tone->step = step;
  tone->length = length;
  tone->duration = duration;
  tone->releaseSamples = length - duration;
  tone->g = g;
  tone->level = level;
  tone->articulation = info.articulation;
  tone->attack = static_cast<uint32_t>(attack);
  tone->decay = static_cast<uint32_t>(decay);
  tone->attenuation = mAttenuation;
  tone->peak = wave.peak;
  // A release that ends in near-silence is cut there.
  *extra = info.articulation ? tone->releaseSamples - tone->QuietTail() : 0;
  return true;
}

int16_t* CPatchManager::GetSamples(const CSampleInfo& info, uint8_t, uint8_t key, uint8_t velocity, uint8_t volume,
                                   uint32_t duration, unsigned long* extra, uint32_t* samples) {
  CTone tone;
  if (!MakeTone(info, key, velocity, volume, duration, &tone, extra)) return nullptr;
  return Whole(tone, samples);
}

int16_t CTone::Source(uint32_t i) const {
  uint32_t at = i;
  // Past the loop's end, positions wrap into the loop: with a loop start of 100 and a loop length
  // of 50, i = 170 reads 100 + 70 % 50 = 120.
  if (looped && at >= loopStart + loopLength) at = loopStart + (at - loopStart) % loopLength;
  // Positions past the wave read as silence.
  if (at >= waveSamples) return 0;
  return bits == 16 ? static_cast<int16_t>(ReadU16(data + 2 * at)) : static_cast<int16_t>((data[at] - 128) * 256);
}

void CTone::Render(uint32_t begin, uint32_t end, int16_t* out) const {
  // The window is zeroed first, so positions that no source sample reaches stay silent.
  std::memset(out, 0, sizeof(int16_t) * (end - begin));
  if (need == 0 || begin >= end) return;
  // The source resampled to the note's length: read back (Downsample) or spread out (Upsample),
  // for the window's positions only. Spreading writes source sample i at round(i x step), the
  // last position taking every later one; the source samples that can land in the window are
  // those around [begin, end) / step, and all up to the end when the window holds the last.
  if (step < 1) {
    // Below a step of 1, each note sample reads the nearest source sample, capped at the last one
    // needed.
    for (uint32_t j = begin; j < end; ++j) {
      double at = std::round(j / step);
      out[j - begin] = Source(at < need - 1 ? static_cast<uint32_t>(at) : need - 1);
    }
  } else {
    // A margin of two source samples on each side covers the rounding of i × step onto the
    // window's edges.
    const double low = std::floor(begin / step) - 2;
    const uint32_t first = low > 0 ? static_cast<uint32_t>(low) : 0;
    const double high = std::ceil(end / step) + 2;
    const uint32_t last = end >= length || high >= need ? need : static_cast<uint32_t>(high);
    for (uint32_t i = first; i < last; ++i) {
      double at = std::round(i * step);
      uint32_t position = at < length - 1 ? static_cast<uint32_t>(at) : length - 1;
      if (position >= begin && position < end) out[position - begin] = Source(i);
    }
  }

  // Envelope.
  if (!articulation) {
    // Without articulation, the note keeps full gain for its first fifth and then fades linearly
    // to zero. A length of 1000 gives g up to 200, then g × (1000 - i) / 800.
    const uint32_t head = 2 * length / 10;
    const uint32_t rest = length - head;
    for (uint32_t i = begin; i < end; ++i) {
      double f = i < head ? g : g * (length - i) / static_cast<double>(rest);
      out[i - begin] = Saturated(out[i - begin] * f);
    }
    return;
  }
  for (uint32_t i = begin; i < end; ++i) {
    int16_t& v = out[i - begin];
    double f;
    if (i >= duration) {
      uint32_t k = i - duration;
      // In the release, the attenuation index runs from 0 to 960 across releaseSamples: halfway
      // through gives 480, which is -48 dB.
      f = g * attenuation[releaseSamples ? uint64_t{k} * 960 / releaseSamples : 960];
    } else if (i < attack) {
      // The attack ramps linearly from 0 to g. The gain is scaled by 100000 into integer
      // arithmetic, and attack is above 0 whenever this branch runs.
      v = Saturated(static_cast<double>(v * (int64_t{i} * static_cast<int64_t>(g * 100000) / attack) / 100000));
      continue;
    } else if (i < attack + decay) {
      // Decay falls along the table from 0 dB to its end across the decay samples. Here decay is
      // above 0, since attack ≤ i < attack + decay.
      f = g * attenuation[uint64_t{i - attack} * 960 / decay];
    } else {
      f = g * level;
    }
    v = Saturated(v * f);
  }
}

uint32_t CTone::QuietTail() const {
  // From where the release has faded so far that no wave sample reaches 16, every sample is
  // quiet; before it the samples are made, a window at a time from the end, until one is not.
  uint32_t index = 0;
  while (index < 960 && !(g * attenuation[index] * peak < 16)) ++index;
  // The first release offset whose index reaches that step: ceil(index × releaseSamples / 960),
  // lowered while an earlier offset still maps to it.
  uint64_t fromK = releaseSamples == 0 ? 0 : (uint64_t{index} * releaseSamples + 959) / 960;
  while (fromK > 0 && uint64_t{fromK - 1} * 960 / releaseSamples >= index) --fromK;
  // The samples from that offset to the release's end count as quiet without being made.
  uint32_t quiet = fromK < releaseSamples ? releaseSamples - static_cast<uint32_t>(fromK) : 0;
  int16_t window[1024];
  // Earlier samples are made in windows of up to 1024, going back from the quiet part. The
  // counting stops at the first sample whose magnitude is over 15.
  while (quiet < releaseSamples) {
    const uint32_t end = length - quiet;
    const uint32_t count = std::min<uint32_t>(1024, releaseSamples - quiet);
    Render(end - count, end, window);
    for (uint32_t n = count; n > 0; --n) {
      if (std::abs(window[n - 1]) > 15) return quiet;
      ++quiet;
    }
  }
  return quiet;
}

// Source sample i goes to round(i × step), and the last output takes any sample beyond it. Outputs
// that no source sample lands on keep their earlier values.
void Upsample(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount, double step) {
  if (outCount == 0) return;
  for (uint32_t i = 0; i < inCount; ++i) {
    double at = std::round(i * step);
    out[at < outCount - 1 ? static_cast<uint32_t>(at) : outCount - 1] = in[i];
  }
}

// Output j reads source sample round(j / step), capped at the last input.
void Downsample(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount, double step) {
  if (inCount == 0) return;
  for (uint32_t j = 0; j < outCount; ++j) {
    double at = std::round(j / step);
    out[j] = in[at < inCount - 1 ? static_cast<uint32_t>(at) : inCount - 1];
  }
}

void Upsample1(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount) {
  // Only the shorter of the two counts is copied, and the rest of out is left as it was.
  std::memcpy(out, in, sizeof(int16_t) * (inCount < outCount ? inCount : outCount));
}

void Downsample1(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount) {
  Upsample1(in, out, inCount, outCount);
}
