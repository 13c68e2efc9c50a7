// Camera service stand-in: two cameras whose picture is a chart file in the device root,
// shown (as luma) in the capture's YUV420 layer and grabbed whole by GetFrame.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ImageIO.h"
#include "Plovix/Tessel/CameraMPI.h"
#include "Plovix/Tessel/Host/CameraStillControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// Shared by all CCameraMPI objects and the Host controls; ResetCameraStills restores every field
// except nextHandle.
struct CameraState {
  std::mutex lock;
  bool present = true;
  int count = 2;
  int current = 1;
  tCaptureMode mode{kPixelFormatYUV420, 640, 480};
  CPath stillPath = "/";
  std::map<std::string, int> failures;
  // Only one capture is kept: running holds its handle or kInvalidVidCapHndl. nextHandle keeps
  // counting across resets, so a handle from before a reset no longer matches.
  tVidCapHndl nextHandle = 1;
  tVidCapHndl running = kInvalidVidCapHndl;
  bool paused = false;
};
CameraState& State() {
  static CameraState* s = new CameraState;
  return *s;
}

// Under the lock: true when the operation is due to fail.
bool Fails(CameraState& s, const char* op) {
  // Scripted failures count down: FailCameraCall("GetFrame", 2) fails the next two checks of that
  // name, and a count of 0 or less fails nothing.
  auto it = s.failures.find(op);
  if (it == s.failures.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

// The chart of the selected camera at w x h, RGB with red first.
bool ReadChart(int camera, int w, int h, std::vector<unsigned char>& rgb) {
  // Zero-filled first. When Load fails, which CImageIO does for a chart that is not exactly w x h,
  // the buffer stays black.
  rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  tVideoSurf s{w, h, w * 3, rgb.data(), kPixelFormatRGB888};
  CImageIO io;
  return io.Load(Host::CameraChartPath(camera).c_str(), s);
}

// The chart reduced to the layer's luma (left half of each row); chroma neutral.
void DrawViewfinder(int camera, tVideoSurf* surf) {
  if (surf == nullptr || surf->buffer == nullptr || surf->width <= 0 || surf->height <= 0) return;
  std::vector<unsigned char> rgb;
  // The chart is read at a fixed 1600 x 1200 and sampled nearest-neighbour to the layer's size; a
  // chart that fails to load leaves the whole layer at 128.
  const bool chart = ReadChart(camera, 1600, 1200, rgb);
  for (int y = 0; y < surf->height; ++y) {
    unsigned char* row = surf->buffer + static_cast<size_t>(y) * surf->pitch;
    // Every byte up to pitch starts at 128, so the bytes past width stay neutral.
    for (int x = 0; x < surf->pitch; ++x) row[x] = 128;
    if (!chart) continue;
    for (int x = 0; x < surf->width && x < surf->pitch; ++x) {
      // Samples row y*1200/height and column x*1600/width of the chart: for a 320 x 240 layer,
      // pixel (319, 239) reads chart pixel (1595, 1195).
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * 1200 / surf->height * 1600 + x * 1600 / surf->width) * 3];
      // BT.601 studio-range luma: white gives (220*255+128)/256+16 = 235, and black gives 16.
      row[x] = static_cast<unsigned char>((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) / 256 + 16);
    }
  }
}
}  // namespace

bool CCameraMPI::IsValid() const { return true; }

bool CCameraMPI::IsCameraPresent() const {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // A scripted failure is consumed only while the camera is present.
  return s.present && !Fails(s, "IsCameraPresent");
}

tCaptureMode* CCameraMPI::GetCurrentFormat() {
  CameraState& s = State();
  return &s.mode;
}

tErrType CCameraMPI::SetCurrentFormat(tCaptureMode* mode) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (mode == nullptr || Fails(s, "SetCurrentFormat")) return kInvalidParamErr;
  s.mode = *mode;
  return kNoErr;
}

tErrType CCameraMPI::SetCameraStillPath(const CPath& path) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (Fails(s, "SetCameraStillPath")) return kInvalidParamErr;
  s.stillPath = path;
  // Ensures a trailing slash: "photos" becomes "photos/", and an empty path becomes "/". A
  // scripted failure returns earlier and leaves the old path in place.
  if (s.stillPath.empty() || s.stillPath.raw().back() != '/') s.stillPath += "/";
  return kNoErr;
}

CPath CCameraMPI::GetCameraStillPath() const {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.stillPath;
}

tVidCapHndl CCameraMPI::StartVideoCapture(tVideoSurf* surf, IEventListener*, const CPath&, unsigned long, bool) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // An absent camera or a null surface returns before any scripted failure is consumed.
  if (!s.present || surf == nullptr || Fails(s, "StartVideoCapture")) return kInvalidVidCapHndl;
  // The layer is drawn once, at start. A new start replaces the running handle, so the old handle
  // stops matching Pause, Resume, Stop and GetFrame.
  DrawViewfinder(s.current, surf);
  s.running = s.nextHandle++;
  s.paused = false;
  return s.running;
}

bool CCameraMPI::PauseVideoCapture(tVidCapHndl handle, bool) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // The handle checks come before Fails, so a wrong handle does not use up a scripted failure.
  if (handle == kInvalidVidCapHndl || handle != s.running || Fails(s, "PauseVideoCapture")) return false;
  s.paused = true;
  return true;
}

bool CCameraMPI::ResumeVideoCapture(tVidCapHndl handle) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (handle == kInvalidVidCapHndl || handle != s.running || Fails(s, "ResumeVideoCapture")) return false;
  s.paused = false;
  return true;
}

bool CCameraMPI::StopVideoCapture(tVidCapHndl handle) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  if (handle == kInvalidVidCapHndl || handle != s.running || Fails(s, "StopVideoCapture")) return false;
  s.running = kInvalidVidCapHndl;
  s.paused = false;
  return true;
}

bool CCameraMPI::GetFrame(tVidCapHndl handle, tVideoSurf* surf, int) {
  int camera;
  {
    CameraState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (handle == kInvalidVidCapHndl || handle != s.running || Fails(s, "GetFrame")) return false;
    // The surface must be exactly the mode's size with room for RGB888 rows: the default 640 x 480
    // needs a pitch of 1920 or more.
    if (surf == nullptr || surf->buffer == nullptr || surf->width != static_cast<int>(s.mode.width) ||
        surf->height != static_cast<int>(s.mode.height) || surf->pitch < surf->width * 3)
      return false;
    camera = s.current;
  }
  // The file is read after the lock is released, using the camera number copied under it.
  CImageIO io;
  return io.Load(Host::CameraChartPath(camera).c_str(), *surf);
}

tErrType CCameraMPI::SetCurrentCamera(int camera) {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  // The range check runs before Fails, so an out-of-range camera does not consume a scripted
  // failure; a scripted failure returns a code one above kInvalidParamErr.
  if (camera < 1 || camera > s.count) return kInvalidParamErr;
  if (Fails(s, "SetCurrentCamera")) return kInvalidParamErr + 1;
  s.current = camera;
  return kNoErr;
}

int CCameraMPI::GetCurrentCamera() const {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  return s.current;
}

namespace Host {
void SetCameraPresent(bool present) {
  std::lock_guard<std::mutex> g(State().lock);
  State().present = present;
}
void SetCameraCount(int count) {
  std::lock_guard<std::mutex> g(State().lock);
  // Clamped to 1..2: 0 gives 1 and 5 gives 2. The current camera is left unchanged.
  State().count = count < 1 ? 1 : count > 2 ? 2 : count;
}
void FailCameraCall(const std::string& operation, int times) {
  std::lock_guard<std::mutex> g(State().lock);
  State().failures[operation] = times;
}
int RunningCaptures() {
  std::lock_guard<std::mutex> g(State().lock);
  // At most one capture is kept, so this returns 0 or 1.
  return State().running != kInvalidVidCapHndl ? 1 : 0;
}
bool CapturePaused() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().paused;
}
std::string CameraChartPath(int camera) { return "/host/camera/chart" + std::to_string(camera) + ".png"; }
void ResetCameraStills() {
  CameraState& s = State();
  std::lock_guard<std::mutex> g(s.lock);
  s.present = true;
  s.count = 2;
  s.current = 1;
  s.mode = tCaptureMode{kPixelFormatYUV420, 640, 480};
  s.stillPath = "/";
  s.failures.clear();
  s.running = kInvalidVidCapHndl;
  s.paused = false;
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
