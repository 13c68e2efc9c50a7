// Standard MIDI files and melody files parsed into a note list on the 22050 Hz clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <hostif/HostIfExport.h>
#include "sound/MidiRenderer.h"
#include "sound/SoundDecomp.h"

struct CTempo {
  CTempo* next;
  uint32_t startTick;
  uint32_t endTick;  // all ones until the next tempo change
  uint32_t tempo;    // microseconds per quarter note
  uint32_t samplesPerTick;
  uint32_t finishedSamples;
};

class CMidiDecomp : public CSoundDecomp {
 public:
  CMidiDecomp();
  ~CMidiDecomp() override;
  long Decompress(short* out, long count) override;
  int SetupSelf(CSound* sound, bool flag) override;

  // Builds freqMap and volTable once per process (the first decompressor or patch lookup).
  static void InitTables();

  HOSTIF_API static uint32_t freqMap[128];  // milli-hertz
  HOSTIF_API static double volTable[128];
  HOSTIF_API static unsigned char drumChannel;

  CMidiRenderer mRenderer;
  CTempo* mTempo = nullptr;
  uint16_t mFormat = 0;
  uint16_t mTracks = 0;
  uint16_t mDivision = 0;
  uint8_t mRunningStatus = 0;
  uint32_t mEndTick = 0;
  uint8_t mChannelFilter = 255;
  uint16_t mNoteFormat = 0;
  uint16_t mExstLength = 0;
  uint32_t mMeloTempo = 125;
  uint32_t mMeloTimeBase = 48;
  uint8_t mTrackCounter = 0;
  uint8_t mSourceType[16];
  const unsigned char* mBytes = nullptr;
  size_t mPos = 0;
  size_t mLength = 0;
  uint32_t mTick = 0;
  uint32_t mHighestSample = 0;
  uint32_t mRenderPos = 0;
  uint16_t mBank[16];
  uint8_t mProgram[16];
  uint8_t mVolume[16];
  uint8_t mExpression[16];
  uint8_t mSustain[16];
  uint64_t mTempoScanned = 0;  // tempo segments looked at: the tempo map's cost, for tests

  // Reading: big-endian; past the data every read yields 0.
  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  uint32_t ReadVarLen();
  void Skip(size_t count);

  uint32_t CurrentMidiSample();
  uint32_t CurrentMeloSample(uint32_t tick);
  void SetTempo(uint32_t tempo);

 private:
  void Reset();
  void FreeTempoMap();
  bool ReadChunk();
  void ReadMidiTrack(size_t end);
  void ReadMidiEvent(uint8_t status);
  void ReadController(uint8_t channel, uint8_t number, uint8_t value);
  void ReadMeloHeader();
  void ReadMeloTrack(size_t end);
  void ReadMeloExtended();
  void ReadMeloNote(uint8_t status);
  void SkipMeloMessage(uint8_t id);
  void StartNote(uint8_t key, uint8_t channel, uint8_t velocity, uint32_t time, uint8_t volume, uint16_t bank);
  uint32_t Keep(uint64_t sample);
  void ReleaseTempoIndex();

  // The segments of the tempo map in order, each with the samples of the segments before it,
  // so the time of a tick is a binary search; without it (no memory, or after setup) the map
  // is walked.
  struct TempoMark {
    CTempo* segment;
    uint64_t before;
  };
  std::vector<TempoMark> mTempoMarks;
  bool mTempoIndexed = true;
  CTempo* mTempoLast = nullptr;
};

// Time bases of the melody tempo message, by its low nibble (0: not a time base).
extern HOSTIF_API const int TimeBases[16];
