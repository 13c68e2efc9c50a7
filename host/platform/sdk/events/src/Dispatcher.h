// The event thread: registered listeners, the queue of posted messages and the injections
// that wait for their time or turn.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include "Plovix/Tessel/Host/BoundedRecord.h"
#include "Plovix/Tessel/Host/EventsControl.h"

namespace Plovix {
namespace Tessel {
namespace Host {

class Dispatcher {
 public:
  static Dispatcher& Instance();
  void Register(const IEventListener* listener, tEventPriority priority);
  bool Unregister(const IEventListener* listener);
  void Cancel(const IEventListener* listener);
  void Record(bool registered, const IEventListener* listener);
  std::vector<ListenerCall> Calls();
  void ClearCalls();
  void Post(const IEventMessage& msg, const IEventListener* target);
  void Schedule(const IEventMessage& msg, When when, std::function<void()> before);
  void WaitIdle();
  int Count();
  bool OnThread();

  uint64_t NextDue();
  void RunDue(uint64_t now);
  void Turn(int turn);

 private:
  struct Entry {
    const IEventListener* listener;
    tEventPriority priority;
  };
  struct Pending {
    std::unique_ptr<IEventMessage> msg;
    const IEventListener* target;
  };
  struct Scheduled {
    When when;
    uint64_t seq;
    std::unique_ptr<IEventMessage> msg;
    std::function<void()> before;
  };
  void Run();
  void Deliver(IEventMessage& msg, const IEventListener* target, std::unique_lock<std::mutex>& g);
  void Release(std::vector<Scheduled>& due);
  void StartLocked();

  std::mutex mLock;
  std::condition_variable mWork;
  std::condition_variable mIdle;
  std::vector<Entry> mListeners;  // priority first, then registration order
  std::deque<Pending> mQueue;
  std::vector<Scheduled> mScheduled;
  BoundedRecord<ListenerCall> mCalls{1000};  // the newest: titles come and go for hours
  uint64_t mSeq = 0;
  const IEventListener* mCurrent = nullptr;  // being notified
  bool mBusy = false;
  bool mStarted = false;
  std::thread::id mThread;
};

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
