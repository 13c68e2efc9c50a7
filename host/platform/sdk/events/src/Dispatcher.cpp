// The event thread of the event service stand-in.
#include "Dispatcher.h"

#include <algorithm>

#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {
namespace Host {

Dispatcher& Dispatcher::Instance() {
  static Dispatcher* d = [] {
    AddVirtualTimeSource([] { return Instance().NextDue(); }, [](uint64_t now) { Instance().RunDue(now); });
    AddTurnListener([](int turn) { Instance().Turn(turn); });
    return new Dispatcher;  // its thread runs until exit
  }();
  return *d;
}

void Dispatcher::StartLocked() {
  if (mStarted) return;
  mStarted = true;
  std::thread t(&Dispatcher::Run, this);
  mThread = t.get_id();
  t.detach();
}

void Dispatcher::Register(const IEventListener* listener, tEventPriority priority) {
  std::lock_guard<std::mutex> g(mLock);
  StartLocked();
  for (Entry& e : mListeners) {
    if (e.listener == listener) return;
  }
  // Priority listeners go after the earlier priority ones, ahead of every normal one.
  auto pos = mListeners.end();
  if (priority == kPriorityFirst) {
    pos =
        std::find_if(mListeners.begin(), mListeners.end(), [](const Entry& e) { return e.priority != kPriorityFirst; });
  }
  mListeners.insert(pos, Entry{listener, priority});
}

bool Dispatcher::Unregister(const IEventListener* listener) {
  std::unique_lock<std::mutex> g(mLock);
  auto it = std::find_if(mListeners.begin(), mListeners.end(), [&](const Entry& e) { return e.listener == listener; });
  const bool found = it != mListeners.end();
  if (found) mListeners.erase(it);
  // A Notify in progress on the event thread ends before the caller goes on (unless the
  // listener takes itself off from inside its own Notify).
  if (listener != nullptr && std::this_thread::get_id() != mThread) {
    mIdle.wait(g, [&] { return mCurrent != listener; });
  }
  return found;
}

void Dispatcher::Cancel(const IEventListener* listener) {
  if (listener == nullptr) return;
  std::unique_lock<std::mutex> g(mLock);
  mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [&](const Pending& p) { return p.target == listener; }),
               mQueue.end());
  if (std::this_thread::get_id() != mThread) {
    mIdle.wait(g, [&] { return mCurrent != listener; });
  }
  mIdle.notify_all();  // the queue may have emptied
}

void Dispatcher::Record(bool registered, const IEventListener* listener) {
  std::lock_guard<std::mutex> g(mLock);
  mCalls.push_back(ListenerCall{registered, listener});
}

std::vector<ListenerCall> Dispatcher::Calls() {
  std::lock_guard<std::mutex> g(mLock);
  return mCalls;
}

void Dispatcher::ClearCalls() {
  std::lock_guard<std::mutex> g(mLock);
  mCalls.clear();
}

void Dispatcher::Post(const IEventMessage& msg, const IEventListener* target) {
  std::lock_guard<std::mutex> g(mLock);
  StartLocked();
  mQueue.push_back(Pending{std::unique_ptr<IEventMessage>(msg.Clone()), target});
  mWork.notify_all();
}

void Dispatcher::Schedule(const IEventMessage& msg, When when, std::function<void()> before) {
  if (when.kind == When::kNow) {
    if (before) before();
    Post(msg, nullptr);
    return;
  }
  std::lock_guard<std::mutex> g(mLock);
  StartLocked();
  mScheduled.push_back(Scheduled{when, mSeq++, std::unique_ptr<IEventMessage>(msg.Clone()), std::move(before)});
}

// Queues the released injections in their order, then waits until they were delivered.
void Dispatcher::Release(std::vector<Scheduled>& due) {
  std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.when.value != b.when.value ? a.when.value < b.when.value : a.seq < b.seq;
  });
  for (Scheduled& s : due) {
    if (s.before) s.before();
    std::lock_guard<std::mutex> g(mLock);
    mQueue.push_back(Pending{std::move(s.msg), nullptr});
    mWork.notify_all();
  }
  if (!due.empty()) WaitIdle();
}

uint64_t Dispatcher::NextDue() {
  std::lock_guard<std::mutex> g(mLock);
  uint64_t next = UINT64_MAX;
  for (const Scheduled& s : mScheduled) {
    if (s.when.kind == When::kAtMSecs) next = std::min(next, s.when.value * 1000u);
  }
  return next;
}

void Dispatcher::RunDue(uint64_t now) {
  std::vector<Scheduled> due;
  {
    std::lock_guard<std::mutex> g(mLock);
    auto split = std::stable_partition(mScheduled.begin(), mScheduled.end(), [&](const Scheduled& s) {
      return !(s.when.kind == When::kAtMSecs && s.when.value * 1000u <= now);
    });
    std::move(split, mScheduled.end(), std::back_inserter(due));
    mScheduled.erase(split, mScheduled.end());
  }
  Release(due);
}

void Dispatcher::Turn(int turn) {
  std::vector<Scheduled> due;
  {
    std::lock_guard<std::mutex> g(mLock);
    auto split = std::stable_partition(mScheduled.begin(), mScheduled.end(), [&](const Scheduled& s) {
      return !(s.when.kind == When::kOnTurn && s.when.value <= static_cast<uint64_t>(turn));
    });
    std::move(split, mScheduled.end(), std::back_inserter(due));
    mScheduled.erase(split, mScheduled.end());
  }
  Release(due);
}

void Dispatcher::WaitIdle() {
  std::unique_lock<std::mutex> g(mLock);
  if (std::this_thread::get_id() == mThread) return;
  mIdle.wait(g, [&] { return mQueue.empty() && !mBusy; });
}

int Dispatcher::Count() {
  std::lock_guard<std::mutex> g(mLock);
  return static_cast<int>(mListeners.size());
}

bool Dispatcher::OnThread() {
  std::lock_guard<std::mutex> g(mLock);
  return mStarted && std::this_thread::get_id() == mThread;
}

// One message object goes to every listener in turn, so a listener may change it for the
// ones after it. A consumed event stops there.
void Dispatcher::Deliver(IEventMessage& msg, const IEventListener* target, std::unique_lock<std::mutex>& g) {
  // A message for one listener reaches it whether registered or not (a sound's listener).
  std::vector<const IEventListener*> order;
  if (target != nullptr) order.push_back(target);
  for (const Entry& e : mListeners) {
    if (target == nullptr && e.listener->WantsType(msg.GetEventType())) order.push_back(e.listener);
  }
  for (const IEventListener* l : order) {
    // Skip one that was taken off while an earlier one was notified.
    bool still = l == target ||
                 std::any_of(mListeners.begin(), mListeners.end(), [&](const Entry& e) { return e.listener == l; });
    if (!still) continue;
    mCurrent = l;
    g.unlock();
    tEventStatus status = const_cast<IEventListener*>(l)->Notify(msg);
    g.lock();
    mCurrent = nullptr;
    mIdle.notify_all();
    if (status == kEventStatusOKConsumed) break;
  }
}

void Dispatcher::Run() {
  MarkSelfClockedThread();  // a listener's sleep moves the virtual clock (CoreState.h)
  std::unique_lock<std::mutex> g(mLock);
  for (;;) {
    mWork.wait(g, [&] { return !mQueue.empty(); });
    Pending p = std::move(mQueue.front());
    mQueue.pop_front();
    mBusy = true;
    Deliver(*p.msg, p.target, g);
    mBusy = false;
    mIdle.notify_all();
  }
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
