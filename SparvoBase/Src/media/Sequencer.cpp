// The audio sequencer: its steps run on the caller's thread (Start), on the pause task and on
// the event thread of the sounds' done events, one step in flight at a time. The lock guards
// the queue, the pause state and the current sound.
#include <SparvoBase/Sequencer.h>

#include <cstdint>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/SystemData.h>

using namespace Plovix::Tessel;

namespace {
// The listener asks the event service for every audio event; Notify then keeps only the completion
// events of the sound started last.
const unsigned long kAudioListenerTypes[1] = {kAllAudioEvents};
// mPauseState values: kPauseIdle means the pause task waits, kPauseEnd tells it to stop, and a
// positive value is a pause in milliseconds still to sleep.
const int32_t kPauseIdle = -1;
const int32_t kPauseEnd = 0;
// The volume used by Append(file) when none is given.
const unsigned char kDefaultVolume = 100;
}  // namespace

CSequencer::AudioSeqListener::AudioSeqListener(CSequencer* sequencer)
    : IEventListener(kAudioListenerTypes, 1), mSequencer(sequencer), mDebugMPI(0x400) {}

// Done events arrive on the event thread. The pause state and the current sound are read under the
// lock, and the lock is let go before HandleQueue, which takes it itself.
tEventStatus CSequencer::AudioSeqListener::Notify(const IEventMessage& msg) {
  CSequencer* s = mSequencer;
  s->mKernelMPI.LockMutex(s->mLock);
  const int32_t pause = s->mPauseState;
  const tAudioID current = s->mCurrentAudio;
  s->mKernelMPI.UnlockMutex(s->mLock);
  if (pause == kPauseEnd) return kEventStatusOK;  // being destroyed
  const CAudioEventMessage* done =
      msg.GetEventType() == kAudioCompleted ? dynamic_cast<const CAudioEventMessage*>(&msg) : nullptr;
  // A message of another kind, an event before any sound has started, or the completion of an
  // older sound (one stopped or replaced) is passed on unhandled.
  if (done == nullptr || current == kNoAudioID || done->GetAudioID() != current) {
    s->mDebugMPI.DebugOut(kDbgLvlNoteable, ">>>>AudioSeqListener::Notify not ours: %d\n", 2);
    return kEventStatusOK;
  }
  mDebugMPI.DebugOut(kDbgLvlCritical, "Audio done: id=%ld, payload=%ld\n", static_cast<long>(done->GetAudioID()),
                     static_cast<long>(done->GetPayload()));
  s->mKernelMPI.LockMutex(s->mLock);
  const bool empty = s->mQueue->IsEmpty();
  s->mKernelMPI.UnlockMutex(s->mLock);
  // With no steps left the sequencer stops playing; otherwise HandleQueue, running here on the
  // event thread, starts the next step.
  if (empty) s->mPlaying = false;
  s->mDebugMPI.DebugOut(kDbgLvlNoteable, ">>>>AudioSeqListener::Notify: %d\n", static_cast<int>(current));
  s->HandleQueue();
  s->mDebugMPI.DebugOut(kDbgLvlNoteable, ">>>>AudioSeqListener::Notify: %d\n", 1);
  // Consumed, so later listeners do not see this completion.
  return kEventStatusOKConsumed;
}

// The default sequencer leaves the audio service's priority policy as it is.
CSequencer::CSequencer() : CSequencer(0, false) {}

CSequencer::CSequencer(unsigned char priority) : CSequencer(priority, true) {}

// The pause task is started last, by init, once every member it touches exists; only the priority
// constructor sets priority policy 1.
CSequencer::CSequencer(unsigned char priority, bool priorityPolicy)
    : mListener(new AudioSeqListener(this)),
      mQueue(new QueueClass),
      mAudioMPI(new CAudioMPI(mListener.get())),
      mCond(new tCond),
      mTask(new tTaskHndl(0)),
      mEventMPI(new CEventMPI),
      mPlaying(false),
      mPauseState(kPauseIdle),
      mCurrentAudio(kNoAudioID),
      mPriority(priority),
      mDebugMPI(0) {
  if (priorityPolicy) mAudioMPI->SetPriorityPolicy(1);
  init();
}

// The copy gets its own listener, audio service, condition and task; only the priority, the
// playing and pause state, the current sound and a deep copy of the steps come from the source,
// read together under its lock.
CSequencer::CSequencer(const CSequencer& other)
    : mListener(new AudioSeqListener(this)),
      mAudioMPI(new CAudioMPI(mListener.get())),
      mCond(new tCond),
      mTask(new tTaskHndl(0)),
      mEventMPI(new CEventMPI),
      mPlaying(false),
      mPauseState(kPauseIdle),
      mCurrentAudio(kNoAudioID),
      mPriority(other.mPriority),
      mDebugMPI(0) {
  // Locking changes the source's mutex, hence the const_cast.
  CSequencer& source = const_cast<CSequencer&>(other);
  source.mKernelMPI.LockMutex(source.mLock);
  mPlaying = other.mPlaying.load();
  mPauseState = other.mPauseState;
  mCurrentAudio = other.mCurrentAudio;
  mQueue.reset(new QueueClass(*other.mQueue));  // each sequencer owns its own steps
  source.mKernelMPI.UnlockMutex(source.mLock);
  init();
}

// The new listener, audio service and steps are built, and the source's lock is let go, before
// this sequencer's lock is taken, so the two locks are never held together.
CSequencer& CSequencer::operator=(const CSequencer& other) {
  if (this == &other) return *this;
  std::unique_ptr<AudioSeqListener> listener(new AudioSeqListener(this));
  std::unique_ptr<CAudioMPI> audio(new CAudioMPI(listener.get()));
  CSequencer& source = const_cast<CSequencer&>(other);
  source.mKernelMPI.LockMutex(source.mLock);
  std::unique_ptr<QueueClass> queue(new QueueClass(*other.mQueue));
  const bool playing = other.mPlaying;
  const int32_t pause = other.mPauseState;
  const tAudioID current = other.mCurrentAudio;
  source.mKernelMPI.UnlockMutex(source.mLock);

  mKernelMPI.LockMutex(mLock);
  // The sound started last must not report to the listener that goes.
  if (mCurrentAudio != kNoAudioID) mAudioMPI->SetAudioEventListener(mCurrentAudio, nullptr);
  mKernelMPI.UnlockMutex(mLock);
  // A done event being handled by the old listener ends first.
  mEventMPI->UnregisterEventListener(mListener.get());

  // The swap runs under the lock so HandleQueue and the pause task see either the old or the new
  // members; the old ones are destroyed when the local pointers go at return, after the lock is
  // let go.
  mKernelMPI.LockMutex(mLock);
  mListener.swap(listener);
  mAudioMPI.swap(audio);
  mQueue.swap(queue);
  mPlaying = playing;
  mPauseState = pause;
  mCurrentAudio = current;
  // Wakes the pause task so it acts on the copied pause state; a copied 300 ms pause starts its
  // sleep at once.
  mKernelMPI.SignalCond(*mCond);
  mKernelMPI.UnlockMutex(mLock);
  return *this;
}

// Teardown order: steps and sound stop, the pause task is told to end and joined, the listener is
// unregistered, the last sound is polled until it ends, then the mutex goes.
CSequencer::~CSequencer() {
  Stop();
  mKernelMPI.LockMutex(mLock);
  // A pause task asleep in a pause sees kPauseEnd on waking, keeps it, and leaves after one more
  // pass of HandleQueue.
  mPauseState = kPauseEnd;
  mKernelMPI.SignalCond(*mCond);
  mKernelMPI.UnlockMutex(mLock);
  void* result = nullptr;
  mKernelMPI.JoinTask(*mTask, result);
  mKernelMPI.DestroyCond(*mCond);
  mDebugMPI.DebugOut(kDbgLvlNoteable, "CSequencer::~CSequencer() Sequencer thread destroyed\n");
  // A done event being handled ends before the sequencer goes.
  mEventMPI->UnregisterEventListener(mListener.get());
  Stop();
  // Polls every 100 ms until the last started sound no longer plays.
  for (;;) {
    mKernelMPI.LockMutex(mLock);
    const tAudioID current = mCurrentAudio;
    mKernelMPI.UnlockMutex(mLock);
    if (current == kNoAudioID || !mAudioMPI->IsAudioPlaying(current)) break;
    mKernelMPI.TaskSleep(100);
  }
  if (mKernelMPI.TryLockMutex(mLock) == kNoErr) mKernelMPI.UnlockMutex(mLock);
  mKernelMPI.DeInitMutex(mLock);
}

// Each constructor calls this once the condition object exists: the task starts at once and waits
// on the condition while the state is kPauseIdle.
void CSequencer::init() {
  tMutexAttr attr;
  mKernelMPI.InitMutexAttributeObject(attr);
  mKernelMPI.InitMutex(mLock, attr);
  tCondAttr condAttr;
  mKernelMPI.InitCondAttr(condAttr);
  mKernelMPI.InitCond(*mCond, condAttr);
  tTaskProperties props{};
  // A 16 KiB stack for the pause task.
  props.stackSize = 0x4000;
  props.TaskMainFcn = &CSequencer::ProcessPauseTask;
  props.pTaskMainArgValues = this;
  mKernelMPI.CreateTask(*mTask, props, "CSequencer");
  mDebugMPI.DebugOut(kDbgLvlNoteable, "CSequencer::init() Sequencer thread created\n");
}

void CSequencer::Append(const Glib::ustring& file) { Append(file, kDefaultVolume); }

// The volume travels in the step's data pointer itself, not behind it: 100 is stored as the
// pointer value 100 and HandleQueue takes back its low 8 bits.
void CSequencer::Append(const Glib::ustring& file, unsigned char volume) {
  mKernelMPI.LockMutex(mLock);
  mQueue->Enqueue(kAudio, &file, reinterpret_cast<const void*>(static_cast<uintptr_t>(volume)));
  mKernelMPI.UnlockMutex(mLock);
}

// Enqueue copies the function pointer out of the local, so nothing on this stack is kept; data
// reaches fn unchanged.
void CSequencer::Append(void (*fn)(const void*), void* data) {
  const tCallback callback = fn;
  mKernelMPI.LockMutex(mLock);
  mQueue->Enqueue(kCallback, &callback, data);
  mKernelMPI.UnlockMutex(mLock);
}

// A pause step; HandleQueue skips one of zero or fewer milliseconds at once.
void CSequencer::Append(int ms) {
  mKernelMPI.LockMutex(mLock);
  mQueue->Enqueue(kPause, &ms, nullptr);
  mKernelMPI.UnlockMutex(mLock);
}

void CSequencer::Start() {
  mKernelMPI.LockMutex(mLock);
  const bool empty = mQueue->IsEmpty();
  mKernelMPI.UnlockMutex(mLock);
  // Nothing to play would leave the sequencer playing for ever.
  if (empty || mPlaying.exchange(true)) return;
  HandleQueue();
}

// The listener is detached before the sound is stopped, so no completion of that sound reaches
// Notify; mCurrentAudio keeps its id, which the destructor polls.
void CSequencer::Stop() {
  mKernelMPI.LockMutex(mLock);
  if (mCurrentAudio != kNoAudioID) {
    mAudioMPI->SetAudioEventListener(mCurrentAudio, nullptr);
    mAudioMPI->StopAudio(mCurrentAudio, false);
  }
  mQueue->Clear();
  mKernelMPI.UnlockMutex(mLock);
  mPlaying = false;
}

void CSequencer::StopAppendStart(const Glib::ustring& file) {
  Stop();
  Append(file);
  Start();
}

// Takes steps off the front until one is handed off: callbacks run inline and the loop goes on, a
// positive pause goes to the pause task, a sound is started and its done event resumes the chain
// in Notify. Example: [callback, 0 ms pause, sound, callback] runs the callback, skips the pause,
// starts the sound and leaves the last callback for Notify.
void CSequencer::HandleQueue() {
  for (;;) {
    mKernelMPI.LockMutex(mLock);
    QueueClass::Node* node = mQueue->Dequeue();
    if (node == nullptr) {
      mKernelMPI.UnlockMutex(mLock);
      break;
    }
    if (node->kind == kCallback) {
      mKernelMPI.UnlockMutex(mLock);  // the function may append
      if (node->function != nullptr) node->function(node->data);
      delete node;
      mKernelMPI.LockMutex(mLock);
      const bool empty = mQueue->IsEmpty();
      mKernelMPI.UnlockMutex(mLock);
      // When a callback was the last step, playing ends here.
      if (empty) mPlaying = false;
      continue;
    }
    if (node->kind == kPause && node->ms > 0) {
      // Written under the lock and signalled, so the waiting pause task wakes with the length.
      mPauseState = node->ms;
      mKernelMPI.SignalCond(*mCond);
      mKernelMPI.UnlockMutex(mLock);
      delete node;
      break;
    }
    if (node->kind == kAudio) {
      const unsigned char volume = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(node->data) & 0xFF);
      Glib::ustring path = node->name;
      const bool found = BaseUtils::Instance()->FileExists(path);
      if (!found) {
        // For a missing file the name from the last "/" on, slash included, is looked up in the
        // system data: "a/b/x.wav" asks FindAudio for "/x.wav".
        const Glib::ustring::size_type slash = path.rfind('/');
        path = CSystemData::Instance()->FindAudio(slash == Glib::ustring::npos ? path : path.substr(slash));
      }
      // mCurrentAudio changes under the lock, so Notify compares later done events with the sound
      // just started.
      mCurrentAudio = mAudioMPI->StartAudio(path, volume, mPriority, 0, mListener.get(), 0, 1);
      mKernelMPI.UnlockMutex(mLock);
      if (!found)
        mDebugMPI.DebugOut(kDbgLvlNoteable, "CSequencer::HandleQueue() failed to open file: %s\n", node->name.c_str());
      delete node;
      break;
    }
    // A pause of no time (or less) goes on at once, as does a step of no known kind.
    mKernelMPI.UnlockMutex(mLock);
    delete node;
  }
  mDebugMPI.DebugOut(kDbgLvlNoteable, "!");
}

// Waits for a pause, sleeps it without the lock, marks the state idle and goes on with the queue
// on this thread. Example: Append(500) then a sound: HandleQueue sets 500, this task sleeps 500
// ms, returns to idle and starts the sound.
void* CSequencer::ProcessPauseTask(void* arg) {
  CSequencer* s = static_cast<CSequencer*>(arg);
  if (s == nullptr) return nullptr;
  for (;;) {
    s->mKernelMPI.LockMutex(s->mLock);
    while (s->mPauseState == kPauseIdle) s->mKernelMPI.WaitOnCond(*s->mCond, s->mLock);
    const int32_t ms = s->mPauseState;
    s->mKernelMPI.UnlockMutex(s->mLock);
    if (ms == kPauseEnd) break;
    s->mKernelMPI.TaskSleep(static_cast<unsigned long>(ms));
    s->mKernelMPI.LockMutex(s->mLock);
    // Only a pause still positive goes back to idle; a kPauseEnd set during the sleep is kept, so
    // the loop ends after this pass.
    if (s->mPauseState > 0) s->mPauseState = kPauseIdle;
    const bool end = s->mPauseState == kPauseEnd;
    s->mKernelMPI.UnlockMutex(s->mLock);
    s->HandleQueue();
    s->mKernelMPI.LockMutex(s->mLock);
    const bool empty = s->mQueue->IsEmpty();
    s->mKernelMPI.UnlockMutex(s->mLock);
    if (empty) s->mPlaying = false;
    if (end) break;
  }
  return nullptr;
}
