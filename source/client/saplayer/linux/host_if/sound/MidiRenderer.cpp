// Notes, their list, and the saturating mixer that renders a window of samples.
#include "sound/MidiRenderer.h"

#include <cstdlib>
#include <new>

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
  ReleaseIndex();
  mIndexed = true;
}

void CMidiRenderer::ReleaseIndex() {
  std::vector<OpenEntry>().swap(mEntries);
  std::vector<uint32_t>().swap(mTop);
  for (auto& held : mHeldNotes) std::vector<CNoteHolder*>().swap(held);
  mIndexed = false;
}

void CMidiRenderer::AddNote(CNote* note, uint8_t channel) {
  CNoteHolder* h = new CNoteHolder{note, mHead, channel, note->mKey, 0};
  mHead = h;
  if (!mIndexed) return;
  if (!Indexed(channel, h->key) || mEntries.size() >= kNone) {
    ReleaseIndex();
    return;
  }
  try {
    if (mTop.empty()) mTop.assign(16 * 128, kNone);
    uint32_t& top = mTop[channel * 128u + h->key];
    mEntries.push_back(OpenEntry{h, top});
    top = static_cast<uint32_t>(mEntries.size() - 1);
    if (note->mHeld) mHeldNotes[channel].push_back(h);
  } catch (const std::bad_alloc&) { ReleaseIndex(); }
}

CNoteHolder* CMidiRenderer::TopOpen(uint8_t channel, uint8_t key) {
  if (mTop.empty()) return nullptr;
  uint32_t& top = mTop[channel * 128u + key];
  while (top != kNone) {
    ++mScanned;
    CNoteHolder* h = mEntries[top].holder;
    if (!h->closed) return h;
    top = mEntries[top].older;
  }
  return nullptr;
}

void CMidiRenderer::MarkHeld(CNoteHolder* h) {
  if (h->note->mHeld) return;
  h->note->mHeld = 1;
  if (!mIndexed) return;
  try {
    mHeldNotes[h->channel].push_back(h);
  } catch (const std::bad_alloc&) { ReleaseIndex(); }
}

int CMidiRenderer::FindAndCloseNote(uint8_t key, uint8_t channel, uint32_t time, uint8_t releaseVelocity,
                                    bool pedalHeld) {
  CNoteHolder* found = nullptr;
  if (mIndexed) {
    // Every note in the list is in the index, so a pair out of its range has none.
    if (Indexed(channel, key)) found = TopOpen(channel, key);
  } else {
    for (CNoteHolder* h = mHead; h != nullptr; h = h->next) {
      ++mScanned;
      if (h->closed || h->channel != channel || h->key != key) continue;
      found = h;
      break;
    }
  }
  if (found == nullptr) return 0;
  if (pedalHeld) {
    MarkHeld(found);
  } else {
    found->note->mStop = time;
    found->note->mReleaseVelocity = releaseVelocity;
    found->closed = 1;
  }
  return 1;
}

int CMidiRenderer::CloseHeldNotes(uint8_t channel, uint32_t time) {
  int closed = 0;
  auto close = [&](CNoteHolder* h) {
    h->note->mStop = time;
    h->note->mReleaseVelocity = 0;
    h->closed = 1;
    closed = 1;
  };
  if (mIndexed) {
    if (channel >= 16) return 0;
    // Every held note of the channel closes now: the list starts again empty.
    for (CNoteHolder* h : mHeldNotes[channel]) {
      ++mScanned;
      if (!h->closed && h->note->mHeld) close(h);
    }
    mHeldNotes[channel].clear();
    return closed;
  }
  for (CNoteHolder* h = mHead; h != nullptr; h = h->next) {
    ++mScanned;
    if (h->closed || h->channel != channel || !h->note->mHeld) continue;
    close(h);
  }
  return closed;
}

void CMidiRenderer::Render(int16_t* out, uint32_t from, uint32_t to, uint8_t channelFilter) {
  // Rendering drops notes from the list: the index would point at freed holders.
  if (mIndexed) ReleaseIndex();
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
