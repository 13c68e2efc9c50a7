// The note list of a MIDI or melody sound and its mixer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct CTone;

class CNote {
 public:
  CNote(uint32_t start, uint8_t key, uint8_t velocity, uint8_t volume, uint16_t bank, uint8_t program, uint8_t channel,
        bool drum);
  ~CNote();
  // 1 when the note sounds in [from, to); marks it finished once it ended before `from`.
  int IsIncluded(uint32_t from, uint32_t to, uint8_t channelFilter);
  // Asks the patch manager for the note's tone (none while no patch set is open), from which
  // each window makes only its own samples.
  void GenerateTone();

  uint32_t mStart;
  uint32_t mStop;
  uint8_t mKey;
  int16_t* mBuffer = nullptr;  // owned; samples given whole, else the tone makes them
  uint8_t mVelocity;
  uint8_t mVolume;
  uint8_t mReleaseVelocity = 0;
  uint16_t mBank;
  uint8_t mProgram;
  uint8_t mFinished = 0;
  uint32_t mBufferBytes = 0;
  uint8_t mChannel;
  uint8_t mHeld = 0;
  uint8_t mDrum;
  CTone* mTone = nullptr;  // owned

 private:
  CNote(const CNote&) = delete;
  CNote& operator=(const CNote&) = delete;
};

struct CNoteHolder {
  CNote* note;
  CNoteHolder* next;
  uint8_t channel;
  uint8_t key;
  uint8_t closed;
};

class CMidiRenderer {
 public:
  CMidiRenderer() = default;
  ~CMidiRenderer();
  // Takes the note; newest first.
  void AddNote(CNote* note, uint8_t channel);
  int FindAndCloseNote(uint8_t key, uint8_t channel, uint32_t time, uint8_t releaseVelocity, bool pedalHeld);
  int CloseHeldNotes(uint8_t channel, uint32_t time);
  // Adds every note sounding in [from, to) into out (to - from samples); drops finished notes.
  void Render(int16_t* out, uint32_t from, uint32_t to, uint8_t channelFilter);
  static int Mix(int16_t* out, uint32_t from, uint32_t to, CNote* note);
  void Clear();
  // Gives back the lookup index once no more notes are closed (after a setup).
  void ReleaseIndex();
  // Makes Render's schedule of the notes now (after a setup), so that the first window does not
  // have to; false without memory for it.
  bool Schedule();

  CNoteHolder* mHead = nullptr;
  uint64_t mScanned = 0;  // holders looked at by the closing lookups: their cost, for tests
  uint64_t mVisited = 0;  // holders looked at by Render: its cost, for tests

 private:
  // While notes are added and closed, the open notes of each channel and key form a stack
  // (newest first, as in the list), so closing takes the top instead of walking the list;
  // closed entries are dropped when they come to the top. Held notes are listed by channel.
  // Without the index (after a render, a channel or key out of range, or no memory) the
  // lookups walk the list.
  struct OpenEntry {
    CNoteHolder* holder;
    uint32_t older;  // next entry of the same channel and key, kNone at the bottom
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  bool Indexed(uint8_t channel, uint8_t key) const { return mIndexed && channel < 16 && key < 128; }
  CNoteHolder* TopOpen(uint8_t channel, uint8_t key);
  void MarkHeld(CNoteHolder* h);
  std::vector<OpenEntry> mEntries;
  std::vector<uint32_t> mTop;  // 16 channels x 128 keys
  std::vector<CNoteHolder*> mHeldNotes[16];
  bool mIndexed = true;

  // Render's schedule. A window only needs the notes that may sound or end in it; the others
  // wait for their start. Windows go forward, so each note joins the sounding ones once, when
  // its start comes (or, closed before it began, when its stop has passed), and leaves them when
  // it has finished. The sounding ones are kept in list order, which is the mixing order. Made
  // after a setup (else at the first render) from the whole list; dropped when notes are added
  // or closed, or a window goes back; without it (no memory) a render walks the list.
  void DropSchedule();
  void Unlink(uint32_t position);
  void Walk(int16_t* out, uint32_t from, uint32_t to, uint8_t channelFilter);
  bool mScheduled = false;
  uint32_t mLastFrom = 0, mLastTo = 0;
  struct Listed {
    CNoteHolder* holder;  // null once dropped
    uint32_t prev, next;  // positions of the neighbours still in the list
    uint8_t due;
  };
  std::vector<Listed> mListed;  // by list position at the making
  struct Due {
    uint32_t time;
    uint32_t position;
  };
  std::vector<Due> mByStart, mByStop;         // notes by start; closed-before-start ones by stop
  size_t mStartCursor = 0, mStopCursor = 0;   // next not yet due
  std::vector<uint32_t> mSounding, mJoining;  // positions, in list order

  CMidiRenderer(const CMidiRenderer&) = delete;
  CMidiRenderer& operator=(const CMidiRenderer&) = delete;
};

void* MIDI_Malloc(unsigned long size);
void MIDI_Free(void* block);
