// Standard MIDI file tracks: events with running status, controllers and the sustain pedal.
#include "sound/MidiDecomp.h"

// Delta times add up from zero for each track, so mTick is the position within this track only and
// each track starts again at tick 0.
void CMidiDecomp::ReadMidiTrack(size_t end) {
  mTick = 0;
  while (mPos < end) {
    mTick += ReadVarLen();
    if (mPos >= end) break;
    uint8_t status = mBytes[mPos];
    // A status byte is consumed. Only channel statuses (below 0xF0) become the running status, so
    // a system or meta event leaves the previous channel status in force for the events after it.
    if (status >= 0x80) {
      ++mPos;
      if (status < 0xF0) mRunningStatus = status;
    } else if (mRunningStatus != 0) {
      status = mRunningStatus;
    } else {
      ++mPos;  // a data byte with no status to repeat
      continue;
    }
    ReadMidiEvent(status);
  }
}

void CMidiDecomp::ReadMidiEvent(uint8_t status) {
  const uint8_t channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: {
      uint8_t key = ReadU8() & 0x7F;
      uint8_t velocity = ReadU8() & 0x7F;
      mRenderer.FindAndCloseNote(key, channel, CurrentMidiSample(), velocity, mSustain[channel] != 0);
      return;
    }
    case 0x90: {
      uint8_t key = ReadU8() & 0x7F;
      uint8_t velocity = ReadU8() & 0x7F;
      // A note-on with velocity 0 ends the note like a note-off, with a release velocity of 0.
      if (velocity == 0) {
        mRenderer.FindAndCloseNote(key, channel, CurrentMidiSample(), 0, mSustain[channel] != 0);
      } else {
        // Channel volume is scaled by expression: 100 × 127 / 127 = 100, and 100 × 64 / 127 = 50.
        uint8_t volume = static_cast<uint8_t>(mVolume[channel] * mExpression[channel] / 127);
        StartNote(key, channel, velocity, CurrentMidiSample(), volume, mBank[channel]);
      }
      return;
    }
    case 0xA0:
    case 0xE0: Skip(2); return;
    case 0xB0: {
      uint8_t number = ReadU8();
      uint8_t value = ReadU8() & 0x7F;
      ReadController(channel, number, value);
      return;
    }
    case 0xC0: mProgram[channel] = ReadU8() & 0x7F; return;
    case 0xD0: Skip(1); return;
    default: break;
  }
  if (status == 0xF0) {
    Skip(ReadVarLen());
  } else if (status == 0xFF) {
    uint8_t type = ReadU8();
    uint32_t length = ReadVarLen();
    size_t start = mPos;
    // The tempo's first byte becomes its top 8 bits, above the 16 bits read next.
    if (type == 0x51) {
      uint32_t tempo = ReadU8();
      tempo = (tempo << 16) | ReadU16();
      SetTempo(tempo);
    } else if (type == 0x2F && mTick > mEndTick) {
      mEndTick = mTick;
    }
    // The reads go back to the start of the meta body, and then its declared length is skipped.
    // The tempo bytes already read are not counted twice, and any unread bytes are passed over.
    if (mPos <= mLength) {
      mPos = start;
      Skip(length);
    }
  }
  // 0xF1 to 0xFE: nothing follows.
}

void CMidiDecomp::ReadController(uint8_t channel, uint8_t number, uint8_t value) {
  switch (number) {
    case 0: mBank[channel] = value; break;
    // The bank-select low byte is appended to the current bank: 1 and then 5 gives 1 × 128 + 5 =
    // 133.
    case 32: mBank[channel] = static_cast<uint16_t>(mBank[channel] * 128 + value); break;
    case 7: mVolume[channel] = value; break;
    case 11: mExpression[channel] = value; break;
    case 64:
      // The pedal counts as down at 64 or more. Lifting it closes the notes held for this channel
      // at the current sample.
      if (value >= 64) {
        mSustain[channel] = 1;
      } else {
        mSustain[channel] = 0;
        mRenderer.CloseHeldNotes(channel, CurrentMidiSample());
      }
      break;
    // Reset-all-controllers restores only volume and expression. Bank, program and the pedal keep
    // their values.
    case 121:
      mVolume[channel] = 100;
      mExpression[channel] = 127;
      break;
    default: break;
  }
}
