// The MIDI and melody decompressor: tables, reading, the tempo map, setup and rendering.
#include "sound/MidiDecomp.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

uint32_t CMidiDecomp::freqMap[128];
double CMidiDecomp::volTable[128];
unsigned char CMidiDecomp::drumChannel = 9;
const int TimeBases[16] = {6, 12, 24, 48, 96, 192, 384, 0, 15, 30, 60, 120, 240, 480, 960, 0};

namespace {
void BuildTables() {
  for (int v = 0; v < 128; ++v) CMidiDecomp::volTable[v] = std::pow(2.0, (v / 127.0 - 1.0) * 6.0);
  const double semitone = 1.0594630943592953;
  double f = 440.0;
  CMidiDecomp::freqMap[69] = 440000;
  for (int k = 70; k < 128; ++k) {
    f *= semitone;
    CMidiDecomp::freqMap[k] = static_cast<uint32_t>(std::lround(f * 1000.0));
  }
  f = 440.0;
  for (int k = 68; k >= 0; --k) {
    f /= semitone;
    CMidiDecomp::freqMap[k] = static_cast<uint32_t>(std::lround(f * 1000.0));
  }
}
}  // namespace

void CMidiDecomp::InitTables() {
  static std::once_flag tables;
  std::call_once(tables, BuildTables);
}

CMidiDecomp::CMidiDecomp() {
  InitTables();
  Reset();
}

CMidiDecomp::~CMidiDecomp() { FreeTempoMap(); }

void CMidiDecomp::FreeTempoMap() {
  while (mTempo != nullptr) {
    CTempo* next = mTempo->next;
    delete mTempo;
    mTempo = next;
  }
  mTempoLast = nullptr;
  ReleaseTempoIndex();
  mTempoIndexed = true;
}

void CMidiDecomp::ReleaseTempoIndex() {
  std::vector<TempoMark>().swap(mTempoMarks);
  mTempoIndexed = false;
}

// A new setup starts from a clean state, so a sound that plays again renders from its start.
void CMidiDecomp::Reset() {
  mRenderer.Clear();
  FreeTempoMap();
  mFormat = mTracks = mDivision = 0;
  mRunningStatus = 0;
  mEndTick = 0;
  mNoteFormat = mExstLength = 0;
  mMeloTempo = 125;
  mMeloTimeBase = 48;
  mTrackCounter = 0;
  std::memset(mSourceType, 2, sizeof mSourceType);
  mPos = 0;
  mTick = 0;
  mHighestSample = 0;
  mRenderPos = 0;
  for (int c = 0; c < 16; ++c) {
    mBank[c] = 0;
    mProgram[c] = 0;
    mVolume[c] = 100;
    mExpression[c] = 127;
    mSustain[c] = 0;
  }
}

uint8_t CMidiDecomp::ReadU8() { return mPos < mLength ? mBytes[mPos++] : (mPos = mLength + 1, 0); }

uint16_t CMidiDecomp::ReadU16() {
  uint16_t hi = ReadU8();
  return static_cast<uint16_t>((hi << 8) | ReadU8());
}

uint32_t CMidiDecomp::ReadU32() {
  uint32_t hi = ReadU16();
  return (hi << 16) | ReadU16();
}

// At most four bytes, as the format allows; a longer run is taken as its first four.
uint32_t CMidiDecomp::ReadVarLen() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = ReadU8();
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) break;
  }
  return value;
}

void CMidiDecomp::Skip(size_t count) {
  size_t left = mPos < mLength ? mLength - mPos : 0;
  mPos = count > left ? mLength + 1 : mPos + count;
}

// Sample times are unsigned 32-bit: a time past that stays at the last one.
uint32_t CMidiDecomp::Keep(uint64_t sample) {
  uint32_t s = sample > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sample);
  if (s > mHighestSample) mHighestSample = s;
  return s;
}

static uint32_t SamplesPerTick(uint32_t tempo, uint16_t division) {
  return static_cast<uint32_t>(std::floor(static_cast<double>(tempo / division) * 0.02205));
}

uint32_t CMidiDecomp::CurrentMidiSample() {
  if (mDivision == 0) return Keep(0);
  if (mTempo == nullptr) return Keep(uint64_t{mTick} * SamplesPerTick(500000, mDivision));
  // The segment holding the tick is the first whose end tick is not before it (end ticks
  // rise segment by segment, the last one's is all ones); the ones before it are finished.
  CTempo* t = nullptr;
  uint64_t sample = 0;
  if (mTempoIndexed) {
    size_t lo = 0, hi = mTempoMarks.size() - 1;
    while (lo < hi) {
      ++mTempoScanned;
      size_t mid = lo + (hi - lo) / 2;
      if (mTempoMarks[mid].segment->endTick < mTick) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    t = mTempoMarks[lo].segment;
    sample = mTempoMarks[lo].before;
  } else {
    for (t = mTempo; t->next != nullptr && t->endTick < mTick; t = t->next) {
      ++mTempoScanned;
      sample += t->finishedSamples;
    }
  }
  if (mTick >= t->startTick) sample += uint64_t{t->samplesPerTick} * (mTick - t->startTick);
  return Keep(sample);
}

// A tempo at the tick where the last segment starts replaces its rate; one before it (a
// later track going back in time) is ignored: segments only run forward.
void CMidiDecomp::SetTempo(uint32_t tempo) {
  if (mDivision == 0) return;
  CTempo* last = mTempoLast;
  if (last != nullptr && mTick <= last->startTick) {
    if (mTick == last->startTick) {
      last->tempo = tempo;
      last->samplesPerTick = SamplesPerTick(tempo, mDivision);
    }
    return;
  }
  CTempo* t = new CTempo{nullptr, mTick, UINT32_MAX, tempo, SamplesPerTick(tempo, mDivision), 0};
  uint64_t before = 0;
  if (last == nullptr) {
    mTempo = t;
  } else {
    last->endTick = mTick - 1;
    uint64_t finished = uint64_t{last->samplesPerTick} * (last->endTick - last->startTick);
    last->finishedSamples = finished > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(finished);
    last->next = t;
    if (mTempoIndexed) before = mTempoMarks.back().before + last->finishedSamples;
  }
  mTempoLast = t;
  if (!mTempoIndexed) return;
  try {
    mTempoMarks.push_back(TempoMark{t, before});
  } catch (const std::bad_alloc&) { ReleaseTempoIndex(); }
}

uint32_t CMidiDecomp::CurrentMeloSample(uint32_t tick) {
  double perTick = 60000.0 / mMeloTempo / mMeloTimeBase;
  double sample = std::floor(tick * perTick * 22.05);
  return Keep(sample >= 4294967295.0 ? UINT64_MAX : static_cast<uint64_t>(sample));
}

int CMidiDecomp::SetupSelf(CSound* sound, bool) {
  Reset();
  mBytes = sound != nullptr ? sound->data : nullptr;
  mLength = mBytes != nullptr ? sound->length : 0;
  while (ReadChunk()) {}
  // No note is closed and no tempo looked up after the parse; the notes are scheduled for
  // rendering here, on the caller's thread, not in the first audio window.
  mRenderer.ReleaseIndex();
  ReleaseTempoIndex();
  mRenderer.Schedule();
  if (sound != nullptr) {
    sound->totalSamples = mHighestSample;
    sound->word250 = 250;
  }
  return 1;
}

bool CMidiDecomp::ReadChunk() {
  if (mPos > mLength || mLength - mPos < 8) return false;
  char id[4];
  std::memcpy(id, mBytes + mPos, 4);
  mPos += 4;
  uint32_t length = ReadU32();
  size_t start = mPos;
  size_t end = length > mLength - start ? mLength + 1 : start + length;
  if (std::memcmp(id, "MThd", 4) == 0) {
    mFormat = ReadU16();
    mTracks = ReadU16();
    mDivision = ReadU16();
    // No ticks per quarter note: no time can be computed, nothing more is read.
    if (mDivision == 0) return false;
    mPos = end;
    return end <= mLength;
  }
  if (std::memcmp(id, "MTrk", 4) == 0) {
    if (end > mLength) return false;
    ReadMidiTrack(end);
    mPos = end;
    return true;
  }
  if (std::memcmp(id, "melo", 4) == 0) {
    mPos = start;  // the length covers the whole file: the header follows
    ReadMeloHeader();
    return mPos <= mLength;
  }
  if (std::memcmp(id, "trac", 4) == 0) {
    if (end > mLength) return false;
    ReadMeloTrack(end);
    mPos = end;
    return true;
  }
  return false;
}

long CMidiDecomp::Decompress(short* out, long count) {
  if (out != nullptr && count > 0) {
    std::memset(out, 0, static_cast<size_t>(count) * sizeof(short));
    mRenderer.Render(out, mRenderPos, mRenderPos + static_cast<uint32_t>(count), mChannelFilter);
  }
  mRenderPos += static_cast<uint32_t>(count);
  return count;
}

void CMidiDecomp::StartNote(uint8_t key, uint8_t channel, uint8_t velocity, uint32_t time, uint8_t volume,
                            uint16_t bank) {
  CNote* note =
      new CNote(time, key & 0x7F, velocity & 0x7F, volume, bank, mProgram[channel], channel, channel == drumChannel);
  mRenderer.AddNote(note, channel);
}
