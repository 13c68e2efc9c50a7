// The stand-in Flash-app module of the host device: it "plays" a ".swf" title by drawing a
// card for it on a surface of its own (a colour from the file name, the stack depth as bars)
// and answers the buttons: A pushes another title, B pops this one, Home ends the session.
// The buttons are latched on the event thread and acted on in Update, on the main loop; a
// title under another one (suspended) lets the keys pass, so that B closes only the top one.
#include <atomic>
#include <functional>
#include <string>

#include <SparvoBase/AppInterface.h>
#include <SparvoBase/AppManager.h>
#include <SparvoBase/BlitBuffer.h>
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kButtons[] = {kAllButtonEvents};

class SwfTitle : public CAppInterface, public IEventListener {
 public:
  SwfTitle(std::string swf, std::string query)
      : IEventListener(kButtons, 1), mSwf(std::move(swf)), mQuery(std::move(query)) {
    const std::string::size_type at = mQuery.find("depth=");
    mDepth = at == std::string::npos ? 1 : std::atoi(mQuery.c_str() + at + 6);
  }
  ~SwfTitle() override {
    mEvents.UnregisterEventListener(this);
    if (mSurface != nullptr) {
      mDisplay.UnRegister(mSurface, 0);
      mDisplay.DestroyHandle(mSurface, true);
    }
  }
  void Enter() override {
    mSurface = mDisplay.CreateHandle(240, 320, kPixelFormatARGB8888, nullptr);
    Draw();
    Show();
    mEvents.RegisterEventListener(this);
  }
  void Update() override {
    const unsigned long pressed = mPressed.exchange(0);
    CAppManager* manager = CAppManager::Instance();
    if (pressed & kButtonHome) {
      manager->SetNextTransition(CAppManager::Transition{CAppManager::kShutdown});
    } else if (pressed & kButtonA) {
      manager->PushApp(manager->TopApp()->mAppPath + "main.swf?depth=" + std::to_string(mDepth + 1), nullptr);
    } else if (pressed & kButtonB) {
      manager->PopApp();
    }
  }
  void Exit() override { mEvents.UnregisterEventListener(this); }
  void Suspend() override {
    mCovered = true;
    mDisplay.UnRegister(mSurface, 0);
  }
  void Resume() override {
    mPressed = 0;
    mCovered = false;
    Show();
  }
  tEventStatus Notify(const IEventMessage& msg) override {
    if (mCovered) return kEventStatusOK;
    if (const auto* b = dynamic_cast<const CButtonMessage*>(&msg)) {
      const tButtonData data = b->GetButtonState();
      mPressed |= data.buttonState & data.buttonTransition;
    }
    return kEventStatusOK;
  }

 private:
  void Show() { mDisplay.Register(mSurface, 0, 0, kDisplayOnLayer1, 0); }
  // A card: a colour of its own, a white frame, and one bar per level of the stack.
  void Draw() {
    CBlitBuffer card;
    card.setFromDisplayHandle(mSurface);
    const size_t hash = std::hash<std::string>()(mSwf + std::to_string(mDepth));
    card.blitRect(tRect{0, 320, 0, 240}, 255, 255, 255, 255, false);
    card.blitRect(tRect{8, 312, 8, 232}, static_cast<unsigned char>(hash), static_cast<unsigned char>(hash >> 8),
                  static_cast<unsigned char>(hash >> 16), 255, false);
    for (int i = 0; i < mDepth && i < 12; ++i) {
      const int16_t left = static_cast<int16_t>(24 + i * 24);
      card.blitRect(tRect{left, static_cast<int16_t>(left + 16), 180, 216}, 255, 255, 255, 200, true);
    }
  }

  std::string mSwf, mQuery;
  int mDepth;
  std::atomic<unsigned long> mPressed{0};
  std::atomic<bool> mCovered{false};
  CDisplayMPI mDisplay;
  CEventMPI mEvents;
  tDisplayHandle mSurface = nullptr;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) boost::shared_ptr<CAppInterface> CreateApp(void* launchData) {
  const auto* record = static_cast<const tSwfLaunchData*>(launchData);
  if (record == nullptr) return boost::shared_ptr<CAppInterface>();
  return boost::shared_ptr<CAppInterface>(new SwfTitle(record->swfPath.raw(), record->query.raw()));
}
