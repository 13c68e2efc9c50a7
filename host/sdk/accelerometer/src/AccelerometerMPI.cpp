// Accelerometer service stand-in: settable presence and orientation, recorded rate and mode
// settings, samples and orientation changes injected through the event service.
#include "Plovix/Tessel/AccelerometerMPI.h"

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {

namespace {
// The default rate is restored by ResetAccelerometer.
const uint32_t kDefaultRate = 100;
// Accepted rates run from 1 to this maximum inclusive.
const uint32_t kMaxRate = 1000;

// One process-wide state under one mutex is shared by the MPI methods and the Host controls.
struct AccelerometerState {
  std::mutex lock;
  bool present = true;
  uint32_t rate = kDefaultRate;
  tAccelerometerMode mode = kAccelerometerModeDisable;
  int orientation = 0;
  std::vector<tAccelerometerMode> modeCalls;
  std::vector<uint32_t> rateCalls;
};

AccelerometerState& State() {
  static auto* s = new AccelerometerState;  // outlives the listeners destroyed at exit
  return *s;
}

// The only event type the queue listens for, passed with count 1.
const unsigned long kQueueTypes[] = {kAllAccelerometerEvents};
}  // namespace

// A data message carries orientation 0. An orientation message carries default-constructed data.
CAccelerometerMessage::CAccelerometerMessage(const tAccelerometerData& data)
    : IEventMessage(kAccelerometerDataChanged), mData(data), mOrientation(0) {}
CAccelerometerMessage::CAccelerometerMessage(int orientation)
    : IEventMessage(kOrientationChanged), mData(), mOrientation(orientation) {}
tAccelerometerData CAccelerometerMessage::GetAccelerometerData() const { return mData; }
int CAccelerometerMessage::GetOrientation() const { return mOrientation; }
IEventMessage* CAccelerometerMessage::Clone() const { return new CAccelerometerMessage(*this); }

CAccelerometerMPI::CAccelerometerMPI() {}
CAccelerometerMPI::~CAccelerometerMPI() {}

bool CAccelerometerMPI::IsAccelerometerPresent() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().present;
}

uint32_t CAccelerometerMPI::GetAccelerometerRate() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().rate;
}

// Every rate is recorded before it is checked, so refused values such as 0 or 1001 still appear in
// rateCalls while the stored rate stays unchanged.
tErrType CAccelerometerMPI::SetAccelerometerRate(uint32_t rate) {
  AccelerometerState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.rateCalls.push_back(rate);
  if (rate == 0 || rate > kMaxRate) return kInvalidParamErr;
  s.rate = rate;
  return kNoErr;
}

tAccelerometerMode CAccelerometerMPI::GetAccelerometerMode() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().mode;
}

tErrType CAccelerometerMPI::SetAccelerometerMode(tAccelerometerMode mode) {
  AccelerometerState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.modeCalls.push_back(mode);
  // Only modes ordered at or below kAccelerometerModeOrientation are accepted, but the call is
  // recorded either way.
  if (mode > kAccelerometerModeOrientation) return kInvalidParamErr;
  s.mode = mode;
  return kNoErr;
}

int CAccelerometerMPI::GetOrientation() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().orientation;
}

tErrType CAccelerometerMPI::RegisterEventListener(const IEventListener* listener) {
  // A temporary CEventMPI is built for each call. The registration is kept by the event service,
  // not by this object.
  return CEventMPI().RegisterEventListener(listener);
}

tErrType CAccelerometerMPI::UnregisterEventListener(const IEventListener* listener) {
  return CEventMPI().UnregisterEventListener(listener);
}

CAccelerometerEventQueue::CAccelerometerEventQueue() : IEventListener(kQueueTypes, 1) {}
// Off the event thread before the samples go.
CAccelerometerEventQueue::~CAccelerometerEventQueue() { Host::Withdraw(this); }

tEventStatus CAccelerometerEventQueue::Notify(const IEventMessage& msg) {
  auto* m = dynamic_cast<const CAccelerometerMessage*>(&msg);
  // Only data-changed messages are queued. Orientation messages are ignored but still answered
  // with OK.
  if (m != nullptr && m->GetEventType() == kAccelerometerDataChanged) {
    std::lock_guard<std::mutex> g(mLock);
    mSamples.push_back(m->GetAccelerometerData());
  }
  return kEventStatusOK;
}

std::vector<tAccelerometerData> CAccelerometerEventQueue::GetQueue() {
  std::lock_guard<std::mutex> g(mLock);
  std::vector<tAccelerometerData> out;
  // The swap drains the queue, so each call returns only the samples since the previous call.
  out.swap(mSamples);
  return out;
}

namespace Host {
void SetAccelerometerPresent(bool present) {
  std::lock_guard<std::mutex> g(State().lock);
  State().present = present;
}

void InjectAccelerometerSample(int32_t x, int32_t y, int32_t z, When when) {
  const uint64_t now = NowUSecs();
  // The sample time is taken when injected, not when delivered, and is split into seconds and
  // microseconds. For example, 3250000 µs gives 3 and 250000.
  tAccelerometerData data{x, y, z, static_cast<uint32_t>(now / 1000000), static_cast<uint32_t>(now % 1000000)};
  Inject(CAccelerometerMessage(data), when);
}

void InjectOrientation(int orientation, When when) {
  // The stored orientation is not set here. The lambda that sets it is handed to Inject together
  // with the message.
  Inject(CAccelerometerMessage(orientation), when, [orientation] {
    std::lock_guard<std::mutex> g(State().lock);
    State().orientation = orientation;
  });
}

std::vector<tAccelerometerMode> AccelerometerModeCalls() {
  std::lock_guard<std::mutex> g(State().lock);
  // A copy is returned under the lock, so later calls do not change what the caller holds.
  return State().modeCalls;
}

std::vector<uint32_t> AccelerometerRateCalls() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().rateCalls;
}

// Presence, rate, mode and orientation return to their starting values and both call records are
// cleared. Queues and registered listeners are left untouched.
void ResetAccelerometer() {
  AccelerometerState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.present = true;
  s.rate = kDefaultRate;
  s.mode = kAccelerometerModeDisable;
  s.orientation = 0;
  s.modeCalls.clear();
  s.rateCalls.clear();
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
