// Notes, their list, and the saturating mixer that renders a window of samples.
#include "sound/MidiRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "sound/PatchManager.h"

// The destructor releases mBuffer with MIDI_Free, so a buffer placed there must come from
// MIDI_Malloc.
void* MIDI_Malloc(unsigned long size) { return std::malloc(size); }
void MIDI_Free(void* block) { std::free(block); }

// mStop starts equal to mStart: until a close sets it, the note has no length, and both Mix and
// GenerateTone skip it.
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

CNote::~CNote() {
  MIDI_Free(mBuffer);
  delete mTone;
}

// A note outside the channel filter returns before mFinished can be set, so it stays listed. With
// a note from 100 to 200, a window of 150 to 250 gives 1, and a window starting at 201 finishes
// it.
int CNote::IsIncluded(uint32_t from, uint32_t to, uint8_t channelFilter) {
  if (channelFilter != 255 && channelFilter != mChannel) return 0;
  if (mStop < from) mFinished = 1;
  if (mStart > to) return 0;
  return mStop >= from ? 1 : 0;
}

void CNote::GenerateTone() {
  // The tone is built at most once and only for a note with a length. If allocation or GetTone
  // fails, the note is left silent, and the next Mix tries again.
  if (mStop == mStart || mBuffer != nullptr || mTone != nullptr) return;
  unsigned long extra = 0;
  CTone* tone = new (std::nothrow) CTone;
  if (tone == nullptr) return;
  if (!CPatchManager::GetInstance()->GetTone(mBank, mProgram, mKey, mVelocity, mVolume, mDrum != 0, mStop - mStart,
                                             tone, &extra)) {
    delete tone;
    return;
  }
  mTone = tone;
  mBufferBytes = tone->length * 2;
  // The extra samples reported by GetTone lengthen the note past its close, so its tail is mixed
  // too.
  if (extra != 0) mStop = mStop + extra < mStop ? UINT32_MAX : mStop + static_cast<uint32_t>(extra);
}

CMidiRenderer::~CMidiRenderer() { Clear(); }

void CMidiRenderer::Clear() {
  DropSchedule();
  while (mHead != nullptr) {
    CNoteHolder* next = mHead->next;
    delete mHead->note;
    delete mHead;
    mHead = next;
  }
  ReleaseIndex();
  // This re-enables the index so the next parse builds it from empty.
  mIndexed = true;
}

void CMidiRenderer::ReleaseIndex() {
  // Swapping with empty vectors frees the memory, which clear would keep. From here on, lookups
  // walk the list.
  std::vector<OpenEntry>().swap(mEntries);
  std::vector<uint32_t>().swap(mTop);
  for (auto& held : mHeldNotes) std::vector<CNoteHolder*>().swap(held);
  mIndexed = false;
}

void CMidiRenderer::AddNote(CNote* note, uint8_t channel) {
  DropSchedule();
  // New holders go at the head, so the list runs newest first, the order that Schedule and the
  // merged sounding list both rely on.
  CNoteHolder* h = new CNoteHolder{note, mHead, channel, note->mKey, 0};
  mHead = h;
  if (!mIndexed) return;
  if (!Indexed(channel, h->key) || mEntries.size() >= kNone) {
    ReleaseIndex();
    return;
  }
  try {
    // mTop holds, per channel and key, the position in mEntries of the newest entry, and each
    // entry links to the older one. Two notes on channel 0, key 60, leave mTop[60] = 1, and entry
    // 1's older is 0.
    if (mTop.empty()) mTop.assign(16 * 128, kNone);
    uint32_t& top = mTop[channel * 128u + h->key];
    mEntries.push_back(OpenEntry{h, top});
    top = static_cast<uint32_t>(mEntries.size() - 1);
    if (note->mHeld) mHeldNotes[channel].push_back(h);
  } catch (const std::bad_alloc&) { ReleaseIndex(); }
}

// Closed entries are dropped from the chain by moving top past them, so each one is stepped over
// only once across all lookups.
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
  // Keeping a per-channel list of held notes lets a pedal release visit only those notes instead
  // of the whole list.
  h->note->mHeld = 1;
  if (!mIndexed) return;
  try {
    mHeldNotes[h->channel].push_back(h);
  } catch (const std::bad_alloc&) { ReleaseIndex(); }
}

int CMidiRenderer::FindAndCloseNote(uint8_t key, uint8_t channel, uint32_t time, uint8_t releaseVelocity,
                                    bool pedalHeld) {
  DropSchedule();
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
  // A held note stays open and is only marked. CloseHeldNotes closes it when the pedal lifts.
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
  DropSchedule();
  int closed = 0;
  auto close = [&](CNoteHolder* h) {
    h->note->mStop = time;
    h->note->mReleaseVelocity = 0;
    h->closed = 1;
    closed = 1;
  };
  if (mIndexed) {
    // mHeldNotes covers only sixteen channels.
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
  // The cursors only move forward, so a window that goes back forces a new schedule.
  if (mScheduled && (from < mLastFrom || to < mLastTo)) DropSchedule();
  if (from > to || (!mScheduled && !Schedule())) {
    Walk(out, from, to, channelFilter);
    return;
  }
  mLastFrom = from;
  mLastTo = to;
  // A note is due once its start is within the window, or once it stopped before the window
  // (closed before it began): until then it neither sounds nor finishes.
  mJoining.clear();
  auto join = [this](uint32_t p) {
    if (mListed[p].due) return;
    mListed[p].due = 1;
    mJoining.push_back(p);
  };
  try {
    for (; mStartCursor < mByStart.size() && mByStart[mStartCursor].time <= to; ++mStartCursor) {
      join(mByStart[mStartCursor].position);
    }
    for (; mStopCursor < mByStop.size() && mByStop[mStopCursor].time < from; ++mStopCursor) {
      join(mByStop[mStopCursor].position);
    }
    // Newly due positions are sorted and merged so that mSounding keeps list order. Since each add
    // clips, the mixing order must match Walk for the output to match.
    std::sort(mJoining.begin(), mJoining.end());
    const size_t sounding = mSounding.size();
    mSounding.insert(mSounding.end(), mJoining.begin(), mJoining.end());
    std::inplace_merge(mSounding.begin(), mSounding.begin() + static_cast<std::ptrdiff_t>(sounding), mSounding.end());
  } catch (const std::bad_alloc&) {
    DropSchedule();
    Walk(out, from, to, channelFilter);
    return;
  }
  // mSounding is compacted in place. Finished notes are unlinked and deleted, and the rest keep
  // their order.
  size_t kept = 0;
  for (uint32_t p : mSounding) {
    CNoteHolder* h = mListed[p].holder;
    ++mVisited;
    if (h->note->IsIncluded(from, to, channelFilter)) Mix(out, from, to, h->note);
    if (h->note->mFinished) {
      Unlink(p);
    } else {
      mSounding[kept++] = p;
    }
  }
  mSounding.resize(kept);
}

void CMidiRenderer::Walk(int16_t* out, uint32_t from, uint32_t to, uint8_t channelFilter) {
  // Holding the link rather than the holder lets a finished note be cut out without a previous
  // pointer.
  CNoteHolder** link = &mHead;
  while (*link != nullptr) {
    CNoteHolder* h = *link;
    ++mVisited;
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

bool CMidiRenderer::Schedule() {
  DropSchedule();
  size_t count = 0;
  for (CNoteHolder* h = mHead; h != nullptr; h = h->next) ++count;
  // kNone is reserved to mean no position, so the number of notes must stay below it.
  if (count >= kNone) return false;
  try {
    mListed.reserve(count);
    mByStart.reserve(count);
    for (CNoteHolder* h = mHead; h != nullptr; h = h->next) {
      const uint32_t p = static_cast<uint32_t>(mListed.size());
      // mListed mirrors the list with previous and next positions, so Unlink can remove a note
      // without walking the list.
      mListed.push_back(Listed{h, p == 0 ? kNone : p - 1, p + 1 == count ? kNone : p + 1, 0});
      mByStart.push_back(Due{h->note->mStart, p});
      // Only notes closed before they started are due by stop time.
      if (h->note->mStop < h->note->mStart) mByStop.push_back(Due{h->note->mStop, p});
    }
  } catch (const std::bad_alloc&) {
    DropSchedule();
    return false;
  }
  // Newest first: the notes of each track come latest start first, so the list is a few runs
  // that only need turning round and merging, pairwise, as often as there are tracks to join.
  auto earlier = [](const Due& a, const Due& b) { return a.time < b.time; };
  std::vector<size_t> runs;
  try {
    runs.push_back(0);
    // A new run starts wherever the start time rises. Starts 90, 50, 10, 80, 40 give runs at 0 and
    // 3, which are reversed to 10, 50, 90 and 40, 80 and then merged.
    for (size_t i = 1; i < mByStart.size(); ++i) {
      if (mByStart[i].time > mByStart[i - 1].time) runs.push_back(i);
    }
    runs.push_back(mByStart.size());
  } catch (const std::bad_alloc&) {
    DropSchedule();
    return false;
  }
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    std::reverse(mByStart.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                 mByStart.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]));
  }
  // This is a bottom-up merge of adjacent run groups whose width doubles each pass. last clamps
  // the final group to the end of mByStart.
  for (size_t width = 1; width + 1 < runs.size(); width *= 2) {
    for (size_t r = 0; r + width + 1 < runs.size(); r += 2 * width) {
      const size_t last = std::min(r + 2 * width, runs.size() - 1);
      auto at = [this](size_t i) { return mByStart.begin() + static_cast<std::ptrdiff_t>(i); };
      std::inplace_merge(at(runs[r]), at(runs[r + width]), at(runs[last]), earlier);
    }
  }
  std::sort(mByStop.begin(), mByStop.end(), earlier);
  mScheduled = true;
  return true;
}

void CMidiRenderer::DropSchedule() {
  // If nothing was scheduled or listed, there is nothing to free.
  if (!mScheduled && mListed.empty()) return;
  mScheduled = false;
  mLastFrom = mLastTo = 0;
  mStartCursor = mStopCursor = 0;
  for (auto* v : {&mSounding, &mJoining}) std::vector<uint32_t>().swap(*v);
  std::vector<Due>().swap(mByStart);
  std::vector<Due>().swap(mByStop);
  std::vector<Listed>().swap(mListed);
}

void CMidiRenderer::Unlink(uint32_t p) {
  CNoteHolder* h = mListed[p].holder;
  const uint32_t prev = mListed[p].prev, next = mListed[p].next;
  // The linked list and the position links are kept in step. A null holder marks a slot as gone.
  if (prev == kNone) {
    mHead = h->next;
  } else {
    mListed[prev].holder->next = h->next;
    mListed[prev].next = next;
  }
  if (next != kNone) mListed[next].prev = prev;
  mListed[p].holder = nullptr;
  delete h->note;
  delete h;
}

int CMidiRenderer::Mix(int16_t* out, uint32_t from, uint32_t to, CNote* note) {
  // The window is cut to the note's span. Mixing covers [begin, end), and out holds to minus from
  // samples.
  uint32_t begin = from > note->mStart ? from : note->mStart;
  uint32_t end = to < note->mStop ? to : note->mStop;
  if (begin >= end) return 0;
  if (note->mBuffer == nullptr) note->GenerateTone();
  // A note without a tone counts as mixed but adds nothing.
  if (note->mBuffer == nullptr && note->mTone == nullptr) return 1;
  // Never past the note's own samples, whatever its times say.
  uint32_t have = note->mBufferBytes / 2;
  // For example, a note starting at 1000 with 500 samples in a window of 1200 to 1600 is mixed
  // from 1200 to 1499.
  if (end - note->mStart > have) end = note->mStart + have;
  // Each add clips to the 16-bit range, so loud overlapping notes clip instead of wrapping.
  auto add = [out, from](uint32_t t, int16_t sample) {
    int sum = out[t - from] + sample;
    out[t - from] = static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
  };
  if (note->mBuffer != nullptr) {
    for (uint32_t t = begin; t < end; ++t) add(t, note->mBuffer[t - note->mStart]);
    return 1;
  }
  // Tones are rendered 1024 samples at a time into this stack block, relative to the note's start.
  int16_t samples[1024];
  for (uint32_t t = begin; t < end;) {
    const uint32_t count = std::min<uint32_t>(1024, end - t);
    note->mTone->Render(t - note->mStart, t - note->mStart + count, samples);
    for (uint32_t n = 0; n < count; ++n) add(t + n, samples[n]);
    t += count;
  }
  return 1;
}
