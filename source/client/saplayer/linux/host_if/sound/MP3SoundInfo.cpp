// Finding MPEG audio in event-sound data: the first frame header confirmed by the frame after
// it (or by ending the data), and the sound's length estimated from it.
#include <strings.h>

#include <cstring>

#include "sound/SoundObject.h"

namespace {
struct FrameHeader {
  unsigned long rate;
  unsigned long samplesPerFrame;
  unsigned long length;
  int channels;
};

const int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2 and 2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2 and 2.5 layers II, III
};
const unsigned long kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// Version 01, layer 00 (both reserved), bit-rate index 0 or 15 and rate index 3 are refused.
bool ReadHeader(const unsigned char* p, FrameHeader* h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: MPEG-2, 3: MPEG-1
  const int layer = 4 - ((p[1] >> 1) & 3);
  const int bitIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  if (version == 1 || layer == 4 || bitIndex == 0 || bitIndex == 15 || rateIndex == 3) return false;
  const bool mpeg1 = version == 3;
  const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  const unsigned long bitRate = kBitRates[table][bitIndex] * 1000ul;
  const unsigned long rate = kRates[version][rateIndex];
  const unsigned long padding = (p[2] >> 1) & 1;
  h->rate = rate;
  h->channels = (p[3] >> 6) == 3 ? 1 : 2;
  if (layer == 1) {
    h->samplesPerFrame = 384;
    h->length = (12 * bitRate / rate + padding) * 4;
  } else {
    const bool half = layer == 3 && !mpeg1;
    h->samplesPerFrame = half ? 576 : 1152;
    h->length = bitRate * (half ? 72 : 144) / rate + padding;
  }
  return h->length != 0;
}
}  // namespace

int SoundObject::GetMP3SoundInfo(const unsigned char* data, unsigned long length, unsigned long* totalSamples,
                                 unsigned long* sampleRate, int* channels) {
  static const unsigned char kAsfGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  if (data == nullptr || length < 4) return 0;
  if (strncasecmp(reinterpret_cast<const char*>(data), "RIFF", 4) == 0) return 0;
  if (length >= 16 && std::memcmp(data, kAsfGuid, 16) == 0) return 0;
  for (unsigned long pos = 0; length - pos >= 4; ++pos) {
    FrameHeader h;
    if (!ReadHeader(data + pos, &h)) continue;
    const unsigned long rest = length - pos;
    FrameHeader next;
    const bool confirmed =
        h.length == rest || (h.length < rest && rest - h.length >= 4 && ReadHeader(data + pos + h.length, &next));
    if (!confirmed) continue;
    unsigned long audio = rest;
    if (length >= 128 && audio >= 128 && std::memcmp(data + length - 128, "TAG", 3) == 0) audio -= 128;
    *sampleRate = h.rate;
    *channels = h.channels;
    *totalSamples = h.samplesPerFrame * audio / h.length;
    return 1;
  }
  return 0;
}
