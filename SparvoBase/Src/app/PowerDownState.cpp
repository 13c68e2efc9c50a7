/*
 * The power-down screen. On entry it takes the device locale, picks a screen rectangle for the
 * platform and opens the "PowerDown" description, whose members name the pictures that AssetPath
 * resolves. Each update shows the picture for the manager's log-out cause and then shuts the
 * manager down. Cause 5 while charging is the exception: entry shows a battery-charging picture
 * and sets mDisplaySaveScreen, and later updates wait until the power state reads rechargeable.
 * Exit writes back the locale code saved at entry.
 */
#include <SparvoBase/AppManager.h>
#include <SparvoJSON/BaseUtils.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "internal/AppScreens.h"

using namespace Plovix::Tessel;

namespace {
// The screen's messages go through a debug object of module 0 made for each.
template <typename... Args>
void Log(const char* format, Args... args) {
  CDebugMPI(0).DebugOut(kDbgLvlNoteable, format, args...);
}
}  // namespace

// Types without descriptions keep an empty rectangle: nothing of the picture is drawn.
CPowerDownState::CPowerDownState() : mRect{0, 0, 0, 0} {}

void CPowerDownState::Enter() {
  const screens::Locale locale = TakeDeviceLocale();
  Glib::ustring path;
  switch (BaseUtils::Instance()->GetPlatformType()) {
    case BaseUtils::kPlatformTypeTamsel:
    case BaseUtils::kPlatformTypeTuva:
      mRect = tRect{0, 320, 0, 240};
      path = screens::DescriptionPath("PowerDown", locale);
      break;
    case BaseUtils::kPlatformTypeBremona:
    case BaseUtils::kPlatformTypeVestrima:
      mRect = tRect{0, 480, 0, 272};
      path = screens::DescriptionPath("PowerDown", locale);
      break;
    // Platforms not listed keep the empty rectangle, and the path stays empty.
    default: break;
  }
  Log("json=%s\n", path.c_str());
  OpenDescription(path);
  CAppManager* manager = CAppManager::Instance();
  // Only cause 5 while charging shows the charging picture here; every other case waits for Update
  // to pick a picture.
  if (mPowerMPI.GetPowerState() == kPowerCharging && manager->mLogOutCause == 5) {
    DisplayShutdownScreen(AssetPath("BatteryCharging"));
    manager->mDisplaySaveScreen = true;
  }
}

void CPowerDownState::Update() {
  CAppManager* manager = CAppManager::Instance();
  const uint8_t cause = manager->mLogOutCause;
  // Once the charging picture is up for cause 5, each update sleeps 10 and shuts down only when
  // the state reads rechargeable. Otherwise it returns and the next update checks again.
  if (manager->mDisplaySaveScreen && cause == 5) {
    mKernelMPI.TaskSleep(10);
    if (mPowerMPI.GetPowerState() == kPowerRechargeable) manager->ShutDown();
    return;
  }
  Log("Displaying the shutdown screen now.\n");
  // Cause 4 shows "LowBatteries" and other causes show "Shutdown". If the power state already
  // reads shutdown, the picture and the video request are skipped, but the shutdown still happens.
  if (cause != 1 && cause != 5) {
    const Glib::ustring path = AssetPath(cause == 4 ? "LowBatteries" : "Shutdown");
    Log("path = %s\n", path.c_str());
    if (mPowerMPI.GetPowerState() != kPowerShutdown) {
      DisplayShutdownScreen(path);
      RequestVideo(true);
    }
    manager->ShutDown();
    return;
  }
  // Reached for cause 1, and for cause 5 when the charging picture was never shown.
  DisplayShutdownScreen(AssetPath("ReturningHome"));
  manager->ShutDown();
}

void CPowerDownState::Exit() { RestoreLocale(); }

// Loads the PNG into mArt, then blends its mRect part onto the overlay at the origin. With no
// overlay nothing is drawn, but mArt still holds the picture.
void CPowerDownState::DisplayShutdownScreen(Glib::ustring path) {
  mArt.createFromPng(path);
  boost::shared_ptr<CBlitBuffer> overlay = CAppManager::Instance()->GetOverlayBuffer();
  if (overlay) overlay->blitFromBuffer(mArt, mRect, 0, 0, true);
}
