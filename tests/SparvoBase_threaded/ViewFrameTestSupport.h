// The tablet a view-frame test runs on: a 480x272 screen, the manager's overlay, frame and
// button pictures in plain colours, the descriptions (written by python's json module), a
// title that records the button and touch messages its own listener gets.
#pragma once

#include <boost/shared_ptr.hpp>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <SparvoBase/AppManager.h>
#include <SparvoBase/GameViewFrame.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/PlatformControl.h"
#include "pxos/FileSystem.h"

namespace vftest {

using namespace Plovix::Tessel;

const uint32_t kFrame = 0xFF203080, kDefaultFrame = 0xFF208030, kUp = 0xFFFF0000, kDown = 0xFF00FF00,
               kHighlight = 0xFFFFFF00, kBUp = 0xFFFF00FF, kBDown = 0xFF00FFFF, kBarFull = 0xFFFFFFFF,
               kBarEmpty = 0xFF404040;

inline void Picture(const std::string& path, int width, int height, uint32_t colour) {
  Host::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, colour);
  pxtest::MakeDirs(path.substr(0, path.rfind('/')));
  Host::WritePng(image, pxtest::Host(path));
}

inline std::string Json(const char* name) {
  std::ifstream in(std::string(PX_JSON_FIXTURES) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Base() { return CSystemData::Instance()->GetBasePath().raw(); }
inline std::string TitleFolder() { return "/PX/Bulk/ProgramFiles/Framed/"; }

// Everything a frame needs, on a tablet; the manager is made here (its overlay is the frame's).
inline void InstallTablet(const char* titleDescription = "viewframe_title.json") {
  Host::SetPlatformName("VESTRIMA");
  Host::SetScreenSize(480, 272);
  Picture(Base() + "SlatAssets/Art/volume_8.png", 160, 24, kBarFull);
  Picture(Base() + "SlatAssets/Art/volume_0.png", 160, 24, kBarEmpty);
  const std::string title = TitleFolder(), defaults = Base() + "TamselTitles/Default/";
  Picture(title + "frame.png", 480, 272, kFrame);
  Picture(title + "a_up.png", 40, 40, kUp);
  Picture(title + "a_down.png", 40, 40, kDown);
  Picture(title + "a_hl.png", 40, 40, kHighlight);
  Picture(defaults + "default_frame.png", 480, 272, kDefaultFrame);
  Picture(defaults + "b_up.png", 40, 40, kBUp);
  Picture(defaults + "b_down.png", 40, 40, kBDown);
  pxtest::WriteFile(title + "ViewFrame.json", Json(titleDescription));
  pxtest::WriteFile(defaults + "Default.json", Json("viewframe_default.json"));
  CAppManager::Instance();
}

inline uint32_t OverlayPixel(int x, int y) {
  const Host::Image image = Host::SurfaceImage(CAppManager::Instance()->GetOverlayHandle());
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

// A title with a listener of its own: what the button and touch messages looked like to it.
class RecordingTitle : public CAppInterface, public IEventListener {
 public:
  RecordingTitle() : IEventListener(kTypes, 2) {}
  ~RecordingTitle() override { CEventMPI().UnregisterEventListener(this); }
  void Enter() override {
    calls.push_back("Enter");
    CEventMPI().RegisterEventListener(this);
  }
  void Update() override { calls.push_back("Update"); }
  void Exit() override { calls.push_back("Exit"); }
  void Suspend() override { calls.push_back("Suspend"); }
  void Resume() override { calls.push_back("Resume"); }
  tEventStatus Notify(const IEventMessage& msg) override {
    std::lock_guard<std::mutex> g(lock);
    if (auto* b = dynamic_cast<const CButtonMessage*>(&msg)) buttons.push_back(b->GetButtonState());
    if (auto* t = dynamic_cast<const CTouchMessage*>(&msg)) touches.push_back(t->GetTouchState());
    return kEventStatusOK;
  }
  std::vector<tButtonData> Buttons() {
    std::lock_guard<std::mutex> g(lock);
    return buttons;
  }
  std::vector<tTouchData> Touches() {
    std::lock_guard<std::mutex> g(lock);
    return touches;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(lock);
    buttons.clear();
    touches.clear();
  }
  std::vector<std::string> calls;  // main thread only

 private:
  static constexpr unsigned long kTypes[2] = {kAllButtonEvents, kAllTouchEvents};
  std::mutex lock;
  std::vector<tButtonData> buttons;
  std::vector<tTouchData> touches;
};

}  // namespace vftest
