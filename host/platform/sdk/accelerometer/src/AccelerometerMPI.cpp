// Accelerometer service stand-in: settable presence and orientation, recorded rate and mode
// settings, samples and orientation changes injected through the event service.
#include "Plovix/Tessel/AccelerometerMPI.h"

#include <deque>

#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CoreState.h"

namespace Plovix {
namespace Tessel {

namespace {
// The rate the service starts with and that ResetAccelerometer restores.
const uint32_t kDefaultRate = 100;
// SetAccelerometerRate accepts 1 to this many samples per second.
const uint32_t kMaxRate = 1000;

// One process-wide record shared by the SDK calls and the Host controls; every access goes through
// `lock`.
struct AccelerometerState {
  std::mutex lock;
  bool present = true;
  uint32_t rate = kDefaultRate;
  tAccelerometerMode mode = kAccelerometerModeDisable;
  int orientation = 0;
  std::vector<tAccelerometerMode> modeCalls;
  std::vector<uint32_t> rateCalls;
  // Noise 0 makes every polled sample exactly 0, 0, 0, since Noise returns 0 for a bound of 0
  // without advancing the generator.
  Host::AccelerometerPosition position{0, 0, 0, 0, 1};
  // The generator's running state; SetAccelerometerPosition restarts it from the position's seed.
  uint32_t noiseState = 1;
  std::deque<tAccelerometerData> queued;
  std::vector<tAccelerometerData> polled;
  // While not kNoErr, these are returned before any range check, so the setting stays unchanged.
  tErrType rateError = kNoErr;
  tErrType modeError = kNoErr;
};

// A small linear congruential generator: the same seed gives the same noise on every host.
int32_t Noise(uint32_t& state, int32_t bound) {
  // A bound of 0 or less leaves `state` untouched, so noiseless polls do not shift later noise.
  if (bound <= 0) return 0;
  state = state * 1103515245u + 12345u;
  // Counts the values in [-bound, bound]: bound 3 gives span 7, so the remainder 0..6 minus 3
  // yields -3..3. The low 8 bits are dropped because they repeat with short periods in this kind
  // of generator.
  const uint32_t span = 2u * static_cast<uint32_t>(bound) + 1u;
  return static_cast<int32_t>((state >> 8) % span) - bound;
}

AccelerometerState& State() {
  static auto* s = new AccelerometerState;  // outlives the listeners destroyed at exit
  return *s;
}

// The single type mask passed, with count 1, to the event queue's listener base.
const unsigned long kQueueTypes[] = {kAllAccelerometerEvents};
}  // namespace

CAccelerometerMessage::CAccelerometerMessage(const tAccelerometerData& data)
    : IEventMessage(kAccelerometerDataChanged), mData(data), mOrientation(0) {}
// An orientation message carries zeroed sample data.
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

// The call is recorded before any check, so refused values also appear in AccelerometerRateCalls.
// For example, a rate of 0 is recorded, returns kInvalidParamErr, and the rate stays 100.
tErrType CAccelerometerMPI::SetAccelerometerRate(uint32_t rate) {
  AccelerometerState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.rateCalls.push_back(rate);
  if (s.rateError != kNoErr) return s.rateError;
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
  if (s.modeError != kNoErr) return s.modeError;
  // The mode is unsigned, so only the upper bound needs checking; a mode of 4 is refused.
  if (mode > kAccelerometerModeOrientation) return kInvalidParamErr;
  s.mode = mode;
  return kNoErr;
}

int CAccelerometerMPI::GetOrientation() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().orientation;
}

// The clock is read before the lock is taken. The time overwrites any time in a queued sample: now
// = 2500000 µs gives time 2 and timeUSec 500000.
tAccelerometerData CAccelerometerMPI::GetAccelerometerData() {
  const uint64_t now = Host::NowUSecs();
  AccelerometerState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  tAccelerometerData data{};
  if (!s.queued.empty()) {
    data = s.queued.front();
    s.queued.pop_front();
  } else {
    const Host::AccelerometerPosition& p = s.position;
    // The axes draw noise in x, y, z order, one step each, so a given seed always yields the same
    // sequence of triples.
    data.accelX = p.x + Noise(s.noiseState, p.noise);
    data.accelY = p.y + Noise(s.noiseState, p.noise);
    data.accelZ = p.z + Noise(s.noiseState, p.noise);
  }
  data.time = static_cast<uint32_t>(now / 1000000);
  data.timeUSec = static_cast<uint32_t>(now % 1000000);
  s.polled.push_back(data);
  return data;
}

tErrType CAccelerometerMPI::RegisterEventListener(const IEventListener* listener) {
  // Forwards to a fresh CEventMPI object; this class keeps no listener list of its own.
  return CEventMPI().RegisterEventListener(listener);
}

tErrType CAccelerometerMPI::UnregisterEventListener(const IEventListener* listener) {
  return CEventMPI().UnregisterEventListener(listener);
}

CAccelerometerEventQueue::CAccelerometerEventQueue() : IEventListener(kQueueTypes, 1) {}
// Off the event thread before the samples go.
CAccelerometerEventQueue::~CAccelerometerEventQueue() { Host::Withdraw(this); }

tEventStatus CAccelerometerEventQueue::Notify(const IEventMessage& msg) {
  // Orientation messages and messages of other classes fail one of these two checks and are
  // dropped.
  auto* m = dynamic_cast<const CAccelerometerMessage*>(&msg);
  if (m != nullptr && m->GetEventType() == kAccelerometerDataChanged) {
    std::lock_guard<std::mutex> g(mLock);
    mSamples.push_back(m->GetAccelerometerData());
  }
  return kEventStatusOK;
}

// The swap happens under the lock, so a sample arriving concurrently lands either in `out` or in
// the emptied queue, never in neither.
std::vector<tAccelerometerData> CAccelerometerEventQueue::GetQueue() {
  std::lock_guard<std::mutex> g(mLock);
  std::vector<tAccelerometerData> out;
  out.swap(mSamples);
  return out;
}

namespace Host {
void SetAccelerometerPresent(bool present) {
  std::lock_guard<std::mutex> g(State().lock);
  State().present = present;
}

// The sample's time is taken when this is called, regardless of `when`.
void InjectAccelerometerSample(int32_t x, int32_t y, int32_t z, When when) {
  const uint64_t now = NowUSecs();
  tAccelerometerData data{x, y, z, static_cast<uint32_t>(now / 1000000), static_cast<uint32_t>(now % 1000000)};
  Inject(CAccelerometerMessage(data), when);
}

void InjectOrientation(int orientation, When when) {
  // Orientation state changes only inside the callback handed to Inject, not at this call.
  Inject(CAccelerometerMessage(orientation), when, [orientation] {
    std::lock_guard<std::mutex> g(State().lock);
    State().orientation = orientation;
  });
}

std::vector<tAccelerometerMode> AccelerometerModeCalls() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().modeCalls;
}

std::vector<uint32_t> AccelerometerRateCalls() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().rateCalls;
}

// Restarting the generator from the seed makes the same position replay the same noise sequence.
void SetAccelerometerPosition(const AccelerometerPosition& position) {
  std::lock_guard<std::mutex> g(State().lock);
  State().position = position;
  State().noiseState = position.seed;
}

// New samples go behind any already queued.
void QueueAccelerometerSamples(const std::vector<tAccelerometerData>& samples) {
  std::lock_guard<std::mutex> g(State().lock);
  State().queued.insert(State().queued.end(), samples.begin(), samples.end());
}

std::vector<tAccelerometerData> PolledAccelerometerSamples() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().polled;
}

void FailAccelerometerRate(tErrType error) {
  std::lock_guard<std::mutex> g(State().lock);
  State().rateError = error;
}

void FailAccelerometerMode(tErrType error) {
  std::lock_guard<std::mutex> g(State().lock);
  State().modeError = error;
}

// These values must match AccelerometerState's initializers, or a reset service would differ from
// a fresh one.
void ResetAccelerometer() {
  AccelerometerState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.present = true;
  s.rate = kDefaultRate;
  s.mode = kAccelerometerModeDisable;
  s.orientation = 0;
  s.modeCalls.clear();
  s.rateCalls.clear();
  s.position = AccelerometerPosition{0, 0, 0, 0, 1};
  s.noiseState = 1;
  s.queued.clear();
  s.polled.clear();
  s.rateError = kNoErr;
  s.modeError = kNoErr;
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
