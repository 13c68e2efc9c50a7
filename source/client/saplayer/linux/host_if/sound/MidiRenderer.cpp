// Notes, their list, and the saturating mixer that renders a window of samples.
#include "sound/MidiRenderer.h"

#include <cstdlib>

#include "sound/PatchManager.h"

void* MIDI_Malloc(unsigned long size) { return std::malloc(size); }
void MIDI_Free(void* block) { std::free(block); }

CNote::CNote(uint32_t start, uint8_t key, uint8_t velocity, uint8_t volume, uint16_t bank, uint8_t program,
             uint8_t channel, bool drum)
    : mStart(start),
      mStop(start),
      mKey(key),
      mVelocity(velocity),
      mVolume(volume),
      mBank(bank),
      mProgram(program),
      mChannel(channel),
      mDrum(drum ? 1 : 0) {}

CNote::~CNote() { MIDI_Free(mBuffer); }

int CNote::IsIncluded(uint32_t from, uint32_t to, uint8_t channelFilter) {
  if (channelFilter != 255 && channelFilter != mChannel) return 0;
  if (mStop < from) mFinished = 1;
  if (mStart > to) return 0;
  return mStop >= from ? 1 : 0;
}

void CNote::GenerateTone() {
  if (mStop == mStart || mBuffer != nullptr) return;
  unsigned long extra = 0;
  uint32_t samples = 0;
  mBuffer = CPatchManager::GetInstance()->GetPatch(mBank, mProgram, mKey, mVelocity, mVolume, mDrum != 0,
                                                   mStop - mStart, &extra, &samples);
  if (mBuffer == nullptr) return;
  mBufferBytes = samples * 2;
  if (extra != 0) mStop = mStop + extra < mStop ? UINT32_MAX : mStop + static_cast<uint32_t>(extra);
}

CMidiRenderer::~CMidiRenderer() { Clear(); }

void CMidiRenderer::Clear() {
  while (mHead != nullptr) {
    CNoteHolder* next = mHead->next;
    delete mHead->note;
    delete mHead;
    mHead = next;
  }
}

void CMidiRenderer::AddNote(CNote* note, uint8_t channel) {
  mHead = new CNoteHolder{note, mHead, channel, note->mKey, 0};
}

int CMidiRenderer::FindAndCloseNote(uint8_t key, uint8_t channel, uint32_t time, uint8_t releaseVelocity,
                                    bool pedalHeld) {
  for (CNoteHolder* h = mHead; h != nullptr; h = h->next) {
    if (h->closed || h->channel != channel || h->key != key) continue;
    if (pedalHeld) {
      h->note->mHeld = 1;
    } else {
      h->note->mStop = time;
      h->note->mReleaseVelocity = releaseVelocity;
      h->closed = 1;
    }
    return 1;
  }
  return 0;
}

int CMidiRenderer::CloseHeldNotes(uint8_t channel, uint32_t time) {
  int closed = 0;
  for (CNoteHolder* h = mHead; h != nullptr; h = h->next) {
    if (h->closed || h->channel != channel || !h->note->mHeld) continue;
    h->note->mStop = time;
    h->note->mReleaseVelocity = 0;
    h->closed = 1;
    closed = 1;
  }
  return closed;
}

void CMidiRenderer::Render(int16_t* out, uint32_t from, uint32_t to, uint8_t channelFilter) {
  CNoteHolder** link = &mHead;
  while (*link != nullptr) {
    CNoteHolder* h = *link;
    if (h->note->IsIncluded(from, to, channelFilter)) Mix(out, from, to, h->note);
    if (h->note->mFinished) {
      *link = h->next;
      delete h->note;
      delete h;
    } else {
      link = &h->next;
    }
  }
}

int CMidiRenderer::Mix(int16_t* out, uint32_t from, uint32_t to, CNote* note) {
  uint32_t begin = from > note->mStart ? from : note->mStart;
  uint32_t end = to < note->mStop ? to : note->mStop;
  if (begin >= end) return 0;
  if (note->mBuffer == nullptr) note->GenerateTone();
  if (note->mBuffer == nullptr) return 1;
  // Never past the note's own samples, whatever its times say.
  uint32_t have = note->mBufferBytes / 2;
  if (end - note->mStart > have) end = note->mStart + have;
  for (uint32_t t = begin; t < end; ++t) {
    int sum = out[t - from] + note->mBuffer[t - note->mStart];
    out[t - from] = static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
  }
  return 1;
}
