// Instruments and wave samples of a patch set in the DLS level 1 layout, and note synthesis
// from them. The system opens no patch set, so every lookup finds nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct CSampleInfo {
  uint32_t wave = 0;
  uint16_t unityNote = 60;
  int16_t fineTune = 0;  // cents
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;
  bool drum = false;
  bool articulation = false;
  int32_t attackTime = 0;  // DLS time cents
  int32_t decayTime = 0;
  int32_t sustainLevel = 0;  // tenths of a percent × 65536
  int32_t releaseTime = 0;
  int32_t keyToDecay = 0;
  int32_t velocityToAttack = 0;
};

class CPatchBank {
 public:
  const unsigned char* mInstruments[128] = {};  // "ins " lists inside the patch set
  uint32_t mBank = 0;
  bool mDrum = false;
  CPatchBank* mNext = nullptr;

  static CPatchBank* s_pBanks;
  static CPatchBank* s_pBankZero;
  static CPatchBank* s_pDrumBank;

  // The bank of a locale's bank field, made when missing.
  static CPatchBank* ForField(uint32_t bankField);
  static const unsigned char* FindInstrument(uint16_t bank, uint8_t program, bool drum);
  static void FreeAll();
};

// Everything one note needs to make any run of its samples from the wave, worked out once when
// it first sounds: a note keeps this, never its whole buffer, so a note held for minutes costs
// no more memory than a short one, and only the samples of each window are made.
struct CTone {
  const unsigned char* data;  // the wave's samples
  uint32_t waveSamples;
  uint16_t bits;
  bool looped;
  uint32_t loopStart, loopLength;
  uint32_t need;    // source samples (the wave, its loop repeated, or zeros) behind the note
  double step;      // through the source per note sample
  uint32_t length;  // note samples: duration and release
  uint32_t duration;
  uint32_t releaseSamples;
  double g, level;
  bool articulation;
  uint32_t attack, decay;
  const double* attenuation;
  int32_t peak;  // largest magnitude of a wave sample

  int16_t Source(uint32_t i) const;
  // The note's samples [begin, end) (end at most length) into out.
  void Render(uint32_t begin, uint32_t end, int16_t* out) const;
  // How many samples at the end of the release fall within +-15 (cut from the note).
  uint32_t QuietTail() const;
};

class CPatchManager {
 public:
  struct Wave {
    const unsigned char* data;
    uint32_t samples;
    uint32_t rate;
    uint16_t bits;
    int32_t peak;  // largest magnitude of its samples, widened to 16 bits
  };

  static CPatchManager* GetInstance();

  // The note's samples (MIDI_Malloc'd, *samples long) or null; *extra is the release tail.
  int16_t* GetPatch(uint16_t bank, uint8_t program, uint8_t key, uint8_t velocity, uint8_t volume, bool drum,
                    uint32_t duration, unsigned long* extra, uint32_t* samples);
  int16_t* GetSamples(const CSampleInfo& info, uint8_t program, uint8_t key, uint8_t velocity, uint8_t volume,
                      uint32_t duration, unsigned long* extra, uint32_t* samples);
  // The note's tone instead of its samples: false where GetPatch gives null.
  bool GetTone(uint16_t bank, uint8_t program, uint8_t key, uint8_t velocity, uint8_t volume, bool drum,
               uint32_t duration, CTone* tone, unsigned long* extra);
  bool MakeTone(const CSampleInfo& info, uint8_t key, uint8_t velocity, uint8_t volume, uint32_t duration, CTone* tone,
                unsigned long* extra);
  int FindRegion(const unsigned char* instrument, uint8_t key, uint8_t velocity, CSampleInfo* info);
  void FindArticulation(const unsigned char* region, CSampleInfo* info);

  int OpenPatchsetFile() { return 1; }
  int ClosePatchsetFile() { return 1; }
  int PreloadInstruments();
  int PreloadSamples();

  // RIFF walking inside [chunk, chunk + length): the chunk header found, or null.
  const unsigned char* FindList(const unsigned char* chunk, uint32_t length, const char* type, uint32_t offset);
  const unsigned char* FindSubChunk(const unsigned char* chunk, uint32_t length, const char* id, uint32_t offset);
  const unsigned char* FindRIFF();
  bool EachList(const char* top, const char* type, const std::function<void(const unsigned char*)>& f);
  // A chunk's body length, cut to what the patch set holds.
  uint32_t BodyLength(const unsigned char* chunk) const;
  uint32_t ListLength(const unsigned char* list) const { return BodyLength(list) < 4 ? 0 : BodyLength(list) - 4; }

  const unsigned char* mData = nullptr;
  uint32_t mLength = 0;
  std::vector<Wave> mWaves;
  std::vector<int16_t> mScratch;
  double mAttenuation[961];

 private:
  CPatchManager();
};

void Upsample(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount, double step);
void Downsample(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount, double step);
void Upsample1(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount);
void Downsample1(const int16_t* in, int16_t* out, uint32_t inCount, uint32_t outCount);
uint16_t ReadU16(const unsigned char* p);
uint32_t ReadU32(const unsigned char* p);
