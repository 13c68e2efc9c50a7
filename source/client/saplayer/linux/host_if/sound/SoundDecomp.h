// Base of the layer's sound decompressors and the caller's sound record.
#pragma once
#include <cstdint>

// Filled by Setup: total samples, and 250 in the last word; the caller gives data and length.
struct CSound {
  uint32_t totalSamples;
  const unsigned char* data;
  uint32_t length;
  uint32_t word250;
};

class CSoundDecomp {
 public:
  CSoundDecomp() = default;
  virtual ~CSoundDecomp() = default;
  // Keeps the record and its data, then SetupSelf.
  virtual int Setup(CSound* sound, bool flag);
  virtual long Decompress(short* out, long count);
  virtual int SetupSelf(CSound* sound, bool flag);

 protected:
  const unsigned char* mData = nullptr;
  CSound* mSound = nullptr;

 private:
  CSoundDecomp(const CSoundDecomp&) = delete;
  CSoundDecomp& operator=(const CSoundDecomp&) = delete;
};
