// Video service stand-in: videos play for their virtual length; their state follows the clock.
#include "Plovix/Tessel/VideoMPI.h"

#include <unistd.h>
#include <map>
#include <mutex>

#include "Plovix/Tessel/Host/CoreState.h"
#include "Plovix/Tessel/Host/VideoControl.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

namespace {
// Paths without SetVideoInfo get these defaults: 320x240 with a length of 0, which plays until
// stopped.
struct Info {
  unsigned long width = 320;
  unsigned long height = 240;
  uint64_t msecs = 0;
};
struct Video {
  Info info;
  bool playing = false;  // false for a probe
  bool loop = false;
  bool stopped = false;
  bool paused = false;
  // Resume adds the paused span to startedAt, so now minus startedAt is the play time with pauses
  // left out.
  uint64_t startedAt = 0;  // usecs, moved on by each pause
  uint64_t pausedAt = 0;
};
struct State {
  std::mutex lock;
  std::map<std::string, Info> infos;
  std::map<tVideoHndl, Video> videos;
  std::vector<Host::VideoStart> starts;
  // Starting at 1 keeps every handle different from kInvalidVideoHndl (0); ResetVideo does not
  // rewind it, so handles are not reused after a reset.
  tVideoHndl next = 1;
  tVideoHndl current = kInvalidVideoHndl;
};
State& S() {
  static State* s = new State;
  return *s;
}

// Playing until stopped or, unless looped, until its length has run (paused time excluded).
bool RunningLocked(const Video& v) {
  // Probes are never running, and neither is a video after StopVideo.
  if (!v.playing || v.stopped) return false;
  if (v.loop || v.info.msecs == 0) return true;
  // While paused, the clock is held at pausedAt, so a paused video cannot run out.
  const uint64_t now = v.paused ? v.pausedAt : Host::NowUSecs();
  // Example: length 2000 ms, started at 1000000 us; at 2500000 the elapsed 1500000 is under
  // 2000000, so it is running, and at 3000000 it is not.
  return now - v.startedAt < v.info.msecs * 1000u;
}

tVideoHndl Open(const Glib::ustring& path, const Glib::ustring& audioPath, tVideoSurf* surf, bool play, bool loop,
                IEventListener* listener) {
  // An unreadable path gives the invalid handle and records nothing.
  if (pxos::Access(path.c_str(), R_OK) != 0) return kInvalidVideoHndl;
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  Video v;
  // The info is copied when the video is opened, so a later SetVideoInfo does not change videos
  // that are already open.
  auto it = s.infos.find(path.raw());
  if (it != s.infos.end()) v.info = it->second;
  v.playing = play;
  v.loop = loop;
  v.startedAt = Host::NowUSecs();
  // Probes take handles from the same counter as real starts.
  tVideoHndl id = s.next++;
  s.videos[id] = v;
  // Only real starts become current and are logged; a null surf is logged as a value-initialized
  // tVideoSurf.
  if (play) {
    s.current = id;
    s.starts.push_back(
        Host::VideoStart{id, path.raw(), audioPath.raw(), surf != nullptr ? *surf : tVideoSurf{}, loop, listener});
  }
  return id;
}
}  // namespace

CVideoMPI::CVideoMPI() {}
CVideoMPI::~CVideoMPI() {}

tVideoHndl CVideoMPI::StartVideo(const Glib::ustring& path) { return Open(path, "", nullptr, false, false, nullptr); }

tVideoHndl CVideoMPI::StartVideo(const Glib::ustring& path, tVideoSurf* surf, unsigned char loop,
                                 IEventListener* listener) {
  return Open(path, "", surf, true, loop != 0, listener);
}

tVideoHndl CVideoMPI::StartVideo(const Glib::ustring& path, const Glib::ustring& audioPath, tVideoSurf* surf,
                                 unsigned char loop, IEventListener* listener) {
  return Open(path, audioPath, surf, true, loop != 0, listener);
}

tErrType CVideoMPI::GetVideoInfo(unsigned long video, tVideoInfo* info) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(video);
  if (it == s.videos.end() || info == nullptr) return kInvalidParamErr;
  *info = tVideoInfo{it->second.info.width, it->second.info.height, 30};
  return kNoErr;
}

tVideoHndl CVideoMPI::GetCurrentVideoHandle() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(s.current);
  // s.current keeps the id after the video stops or runs out, but this reports the invalid handle
  // then.
  return it != s.videos.end() && RunningLocked(it->second) ? s.current : kInvalidVideoHndl;
}

bool CVideoMPI::IsVideoPlaying(unsigned long video) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(video);
  return it != s.videos.end() && RunningLocked(it->second);
}

bool CVideoMPI::IsVideoPaused(unsigned long video) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(video);
  // A paused video counts as paused only while it is running, which ends once it is stopped.
  return it != s.videos.end() && RunningLocked(it->second) && it->second.paused;
}

tErrType CVideoMPI::PauseVideo(unsigned long video) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(video);
  // Only a running video can be paused; pausing it again keeps the first pausedAt.
  if (it == s.videos.end() || !RunningLocked(it->second)) return kInvalidParamErr;
  if (!it->second.paused) {
    it->second.paused = true;
    it->second.pausedAt = Host::NowUSecs();
  }
  return kNoErr;
}

tErrType CVideoMPI::ResumeVideo(unsigned long video) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(video);
  // Unlike PauseVideo, this does not require the video to be running.
  if (it == s.videos.end()) return kInvalidParamErr;
  if (it->second.paused) {
    it->second.paused = false;
    // Example: paused at 5 s and resumed at 8 s, so startedAt moves 3 s later and the time left to
    // play is unchanged.
    it->second.startedAt += Host::NowUSecs() - it->second.pausedAt;
  }
  return kNoErr;
}

tErrType CVideoMPI::StopVideo(unsigned long video) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.videos.find(video);
  if (it == s.videos.end()) return kInvalidParamErr;
  // The entry is kept, so GetVideoInfo still answers while IsVideoPlaying returns false.
  it->second.stopped = true;
  return kNoErr;
}

namespace Host {
void SetVideoInfo(const std::string& path, unsigned long width, unsigned long height, uint64_t msecs) {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  // Only videos opened after this call use the new info.
  s.infos[path] = Info{width, height, msecs};
}
std::vector<VideoStart> VideoStarts() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  return s.starts;
}
void ResetVideo() {
  State& s = S();
  std::lock_guard<std::mutex> g(s.lock);
  s.infos.clear();
  // All handles are forgotten, so queries on earlier handles then fail or return false.
  s.videos.clear();
  s.starts.clear();
  s.current = kInvalidVideoHndl;
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
