// Melody files: the header's note format and extended-status length, and track events.
#include "sound/MidiDecomp.h"

// The header length counts from just after its own two bytes. After three fixed bytes come
// sub-chunks, each a four-byte id and a 16-bit length, and only "note" and "exst" are read.
void CMidiDecomp::ReadMeloHeader() {
  uint16_t headerLength = ReadU16();
  size_t end = mPos + headerLength;
  Skip(3);  // type major, type minor, track count
  // The id and its length must both fit inside the header and the data. Each sub-chunk's declared
  // length then moves the position, whatever its body held.
  while (mPos + 6 <= end && mPos + 6 <= mLength) {
    const unsigned char* id = mBytes + mPos;
    mPos += 4;
    uint16_t length = ReadU16();
    size_t next = mPos + length;
    if (id[0] == 'n' && id[1] == 'o' && id[2] == 't' && id[3] == 'e') {
      mNoteFormat = ReadU16();
    } else if (id[0] == 'e' && id[1] == 'x' && id[2] == 's' && id[3] == 't') {
      mExstLength = ReadU16();
    }
    mPos = next;
  }
  // A header that runs past the data leaves the position at the reader's past-end mark, so
  // ReadChunk returns false and parsing stops.
  mPos = end > mLength ? mLength + 1 : end;
}

// Ids 0xF0 and up carry a 16-bit length, ids 0x80 to 0xEF carry one data byte, and lower ids carry
// one byte plus the header's extended-status length.
void CMidiDecomp::SkipMeloMessage(uint8_t id) {
  if (id >= 0xF0) {
    Skip(ReadU16());
  } else if (id >= 0x80) {
    Skip(1);
  } else {
    Skip(1 + size_t{mExstLength});
  }
}

void CMidiDecomp::ReadMeloTrack(size_t end) {
  mTick = 0;
  while (mPos < end) {
    mTick += ReadU8();
    uint8_t status = ReadU8();
    // A status read past the data ends the track. Statuses whose six key bits are all ones, except
    // 0xFF, introduce messages rather than notes.
    if (mPos > mLength) break;
    if (status == 0x3F || status == 0x7F || status == 0xBF) {
      SkipMeloMessage(ReadU8());
    } else if (status == 0xFF) {
      ReadMeloExtended();
    } else {
      ReadMeloNote(status);
    }
  }
  // Each track shifts the channel block by four, so notes of the third track land on channels 8 to
  // 11.
  ++mTrackCounter;
}

// Channels beyond the sixteen (more than four tracks) have nothing to address: ignored.
void CMidiDecomp::ReadMeloExtended() {
  uint8_t id = ReadU8();
  if (id < 0x80 || id >= 0xF0) {
    SkipMeloMessage(id);
    return;
  }
  uint8_t data = ReadU8();
  const uint8_t n = id & 0x0F;
  switch (id & 0xF0) {
    case 0xC0:
      // Time bases 0 name no rate: the message is ignored.
      if (TimeBases[n] != 0) {
        // For example, id 0xC3 with data 120 sets tempo 120 and time base 48.
        mMeloTempo = data < 20 ? 20 : data;
        mMeloTimeBase = static_cast<uint32_t>(TimeBases[n]);
      }
      break;
    case 0xD0:
      // A long rest: data 3 adds 768 ticks.
      if (n == 12) mTick += uint32_t{data} * 256;
      break;
    case 0xE0: {
      // The top two data bits pick one of the track's four channels and the low six bits carry the
      // value. On track 1, data 0x85 gives channel 6, value 5.
      unsigned channel = mTrackCounter * 4u + data / 64u;
      if (channel >= 16) break;
      if (n == 1) {
        mSourceType[channel] = data & 63;
      } else if (n == 0) {
        if (channel == drumChannel) {
          mProgram[channel] = 0;
        } else {
          mProgram[channel] = static_cast<uint8_t>((data & 63) + (mSourceType[channel] == 3 ? 64 : 0));
        }
      } else if (n == 2) {
        mVolume[channel] = static_cast<uint8_t>((data & 63) * 2);
      }
      break;
    }
    case 0xB0:
      if (n == 0) {
        for (auto& v : mVolume) v = data;
      } else if (n == 10 && (data & 7) == 1) {
        // drumChannel is static, so this choice applies to every decompressor and Reset does not
        // undo it.
        drumChannel = (data / 8) & 15;
      }
      break;
    default: break;
  }
}

void CMidiDecomp::ReadMeloNote(uint8_t status) {
  unsigned channel = (mTrackCounter * 4u + status / 64u) & 255u;
  // Drum keys start at 35 and other keys at 45. The gate and velocity bytes are read before the
  // channel check, so an ignored note still keeps the stream aligned.
  int key = (status & 63) + (channel == drumChannel ? 35 : 45);
  uint8_t gate = ReadU8();
  uint8_t velocity = 127;
  if (mNoteFormat != 0) {
    uint8_t b = ReadU8();
    // The top six bits halved give the velocity and the low two bits the octave shift: b = 0x81
    // gives velocity 64, one octave up.
    velocity = static_cast<uint8_t>((b & 0xFC) / 2);
    static const int kShift[4] = {0, 12, -24, -12};
    key += kShift[b & 3];
  }
  if (channel >= 16) return;
  const uint8_t c = static_cast<uint8_t>(channel);
  StartNote(static_cast<uint8_t>(key), c, velocity, CurrentMeloSample(mTick), mVolume[c], 0);
  // The key is masked the same way StartNote masks it, so this close finds the note just started
  // and ends it gate ticks later.
  mRenderer.FindAndCloseNote(static_cast<uint8_t>(key & 0x7F), c, CurrentMeloSample(mTick + gate), 0, false);
}
