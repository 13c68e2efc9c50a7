// The display service stand-in's panel settings: brightness, contrast and backlight, kept
// per screen for tests to read.
#include <atomic>

#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/Host/PanelControl.h"

namespace Plovix {
namespace Tessel {

namespace {
// Each setting is a separate atomic with no lock, so setters and getters may run on any thread.
struct Panel {
  std::atomic<int> brightness{0};
  std::atomic<int> contrast{0};
  std::atomic<int> backlight{0};
};
// Only screens 0 and 1 exist. Setters for any other screen fail, and getters for it return 0.
const unsigned long kScreens = 2;
Panel gPanels[kScreens];

Panel* Of(unsigned long screen) { return screen < kScreens ? &gPanels[screen] : nullptr; }
}  // namespace

tErrType CDisplayMPI::SetBrightness(unsigned long screen, signed char value) {
  if (Of(screen) == nullptr) return kInvalidParamErr;
  // The signed char is widened to int and narrowed back by the getter, so a value such as -5
  // survives the round trip exactly.
  Of(screen)->brightness = value;
  return kNoErr;
}

tErrType CDisplayMPI::SetContrast(unsigned long screen, signed char value) {
  if (Of(screen) == nullptr) return kInvalidParamErr;
  Of(screen)->contrast = value;
  return kNoErr;
}

tErrType CDisplayMPI::SetBacklight(unsigned long screen, signed char value) {
  if (Of(screen) == nullptr) return kInvalidParamErr;
  Of(screen)->backlight = value;
  return kNoErr;
}

signed char CDisplayMPI::GetBrightness(unsigned long screen) const {
  // A screen out of range reads as 0, the same value as a setting never made.
  return Of(screen) != nullptr ? static_cast<signed char>(Of(screen)->brightness.load()) : 0;
}

signed char CDisplayMPI::GetContrast(unsigned long screen) const {
  return Of(screen) != nullptr ? static_cast<signed char>(Of(screen)->contrast.load()) : 0;
}

signed char CDisplayMPI::GetBacklight(unsigned long screen) const {
  return Of(screen) != nullptr ? static_cast<signed char>(Of(screen)->backlight.load()) : 0;
}

namespace Host {
PanelSettings Panel(unsigned long screen) {
  // The temporary CDisplayMPI holds no state of its own; it reads the shared array. The three
  // settings are loaded one after another, so they are not one snapshot if another thread is
  // setting them.
  CDisplayMPI display;
  return {display.GetBrightness(screen), display.GetContrast(screen), display.GetBacklight(screen)};
}
}  // namespace Host

}  // namespace Tessel
}  // namespace Plovix
