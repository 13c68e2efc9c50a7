// Plays a queue of steps one after another: sounds (each waits for its done event), calls of a
// function and pauses, the pauses carried out by a kernel task of the sequencer's own.
#pragma once
#include <glibmm/ustring.h>
#include <atomic>
#include <cstdint>
#include <memory>

#include <SparvoBase/SparvoBaseExport.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"

class SPARVOBASE_API CSequencer {
 public:
  enum ElemType { kAudio = 0, kCallback = 1, kPause = 2 };
  typedef void (*tCallback)(const void*);

  // Hears the done events of the sounds the sequencer starts (SDK audio thread).
  class SPARVOBASE_API AudioSeqListener : public Plovix::Tessel::IEventListener {
   public:
    // Plays the sequencer's next step when its current sound is done.
    explicit AudioSeqListener(CSequencer* sequencer);
    Plovix::Tessel::tEventStatus Notify(const Plovix::Tessel::IEventMessage& msg) override;

   private:
    CSequencer* mSequencer;
    Plovix::Tessel::CDebugMPI mDebugMPI;
  };

  // A first-in first-out list of steps. It takes no lock: the sequencer guards it.
  class SPARVOBASE_API QueueClass {
   public:
    struct Node {
      ElemType kind;
      Glib::ustring name;
      tCallback function;
      const void* data;  // a sound's volume in its low byte
      int ms;
      Node* next;
    };
    QueueClass() = default;
    // A list of its own with the same steps.
    QueueClass(const QueueClass& other);
    QueueClass& operator=(const QueueClass&) = delete;
    // Frees every node still queued.
    virtual ~QueueClass();
    // Audio: the name (a Glib::ustring*) and the volume; callback: the function and its data;
    // pause: the milliseconds (an int*).
    void Enqueue(ElemType kind, const void* first, const void* second);
    // The head node, unlinked (null when empty); the caller deletes it.
    Node* Dequeue();
    bool IsEmpty() const { return mHead == nullptr; }
    void Clear();

   private:
    Node* mHead = nullptr;
    Node* mTail = nullptr;
  };

  // Priority 0. Each sequencer runs a kernel task of its own for the pauses.
  CSequencer();
  // Sounds play at this priority, under the audio service's priority policy 1.
  explicit CSequencer(unsigned char priority);
  // A sequencer of its own (task, lock, listener) with the source's state and pending steps.
  CSequencer(const CSequencer& other);
  CSequencer& operator=(const CSequencer& other);
  // Stops the sound and ends the pause task.
  virtual ~CSequencer();

  // Queue a sound (volume 100 unless given), a call of fn(data) or a pause of ms; Start plays them.
  void Append(const Glib::ustring& file);
  void Append(const Glib::ustring& file, unsigned char volume);
  void Append(void (*fn)(const void*), void* data);
  void Append(int ms);
  // Runs the queue from the caller's thread when not already playing.
  void Start();
  // Silences the current sound and drops every pending step.
  void Stop();
  // Stop, then play this one sound.
  void StopAppendStart(const Glib::ustring& file);
  bool IsPlaying() const { return mPlaying; }

 private:
  CSequencer(unsigned char priority, bool priorityPolicy);
  void init();
  void HandleQueue();
  static void* ProcessPauseTask(void* sequencer);

  std::unique_ptr<AudioSeqListener> mListener;
  std::unique_ptr<QueueClass> mQueue;
  std::unique_ptr<Plovix::Tessel::CAudioMPI> mAudioMPI;
  std::unique_ptr<Plovix::Tessel::tCond> mCond;
  std::unique_ptr<Plovix::Tessel::tTaskHndl> mTask;
  std::unique_ptr<Plovix::Tessel::CEventMPI> mEventMPI;
  std::atomic<bool> mPlaying;
  int32_t mPauseState;  // -1 idle, n > 0 sleep n ms then go on, 0 end the task
  Plovix::Tessel::tAudioID mCurrentAudio;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::tMutex mLock;
  unsigned char mPriority;
  Plovix::Tessel::CDebugMPI mDebugMPI;
};
