// Camera service stand-in: microphone parameters and captures kept in memory; no device is
// opened and no file is written.
#include "Plovix/Tessel/CameraMPI.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Plovix/Tessel/Host/CameraControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// One running audio capture: its handle, the path as a raw string, and the listener, which is
// never deleted here.
struct Capture {
  tAudCapHndl handle;
  std::string path;
  IEventListener* listener;
};

struct MpiCameraState {
  std::mutex lock;
  std::map<tMicrophoneParam, int> params;
  std::vector<Capture> captures;
  // The handle the next StartAudioCapture hands out; a value of 0 makes that call fail.
  tAudCapHndl next = 1;
};

// These are the only parameters the microphone has: Set and Get accept just these keys, and
// ResetCamera restores these values.
const std::map<tMicrophoneParam, int> kDefaultParams = {
    {kMicrophoneGain, 100}, {kMicrophoneThreshold, 0}, {kMicrophoneSampleRate, 16000}};

MpiCameraState& MpiState() {
  static auto* s = [] {
    auto* state = new MpiCameraState;  // outlives the listeners destroyed at exit
    state->params = kDefaultParams;
    return state;
  }();
  return *s;
}
}  // namespace

CMicrophoneMessage::CMicrophoneMessage(unsigned char level) : IEventMessage(kMicrophoneLevel), mLevel(level) {}
unsigned char CMicrophoneMessage::GetLevel() const { return mLevel; }
IEventMessage* CMicrophoneMessage::Clone() const { return new CMicrophoneMessage(*this); }

CCameraMPI::CCameraMPI() {}
CCameraMPI::~CCameraMPI() {}

tErrType CCameraMPI::SetMicrophoneParam(tMicrophoneParam param, int value) {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.params.find(param);
  // A key absent from the map is refused, so no new parameter can be added.
  if (it == s.params.end()) return kInvalidParamErr;
  it->second = value;
  return kNoErr;
}

int CCameraMPI::GetMicrophoneParam(tMicrophoneParam param) {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.params.find(param);
  return it != s.params.end() ? it->second : 0;
}

// maxSeconds and paused are ignored; the capture stays in the list until it is stopped or reset.
tAudCapHndl CCameraMPI::StartAudioCapture(const CPath& path, IEventListener* listener, unsigned long, unsigned char) {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  const tAudCapHndl handle = s.next;
  // A next handle of 0, set by SetNextCaptureHandle, fails this one call and resets numbering to
  // 1.
  if (handle == kInvalidAudCapHndl) {
    s.next = 1;
    return kInvalidAudCapHndl;
  }
  // Numbering skips 0 on wrap: after 0xFFFFFFFF, the next handle is 1.
  s.next = handle + 1 != kInvalidAudCapHndl ? handle + 1 : 1;
  s.captures.push_back(Capture{handle, path.raw(), listener});
  return handle;
}

tErrType CCameraMPI::StopAudioCapture(tAudCapHndl handle) {
  MpiCameraState& s = MpiState();
  IEventListener* listener = nullptr;
  {
    std::lock_guard<std::mutex> g(s.lock);
    auto it = std::find_if(s.captures.begin(), s.captures.end(), [&](const Capture& c) { return c.handle == handle; });
    if (handle == kInvalidAudCapHndl || it == s.captures.end()) return kInvalidParamErr;
    // The listener is taken out under the lock, and its posts are cancelled only after the lock is
    // released.
    listener = it->listener;
    s.captures.erase(it);
  }
  // No level is sent to it once it left the list; those already on their way are dropped.
  if (listener != nullptr) Host::CancelPosts(listener);
  return kNoErr;
}

namespace Host {
void SetNextCaptureHandle(tAudCapHndl handle) {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  s.next = handle;
}

std::vector<std::string> OpenCaptures() {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  std::vector<std::string> out;
  for (const Capture& c : s.captures) out.push_back(c.path);
  return out;
}

void InjectMicrophoneLevel(unsigned char level) {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  for (const Capture& c : s.captures) {
    // Posting happens while the lock is held, so a StopAudioCapture for this capture waits until
    // the post is made, and its CancelPosts then drops that post.
    if (c.listener != nullptr) CEventMPI().PostEvent(CMicrophoneMessage(level), 0, c.listener);
  }
}

void ResetCamera() {
  MpiCameraState& s = MpiState();
  std::lock_guard<std::mutex> g(s.lock);
  // The parameters, the capture list and the numbering all return to their starting values.
  s.params = kDefaultParams;
  s.captures.clear();
  s.next = 1;
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
