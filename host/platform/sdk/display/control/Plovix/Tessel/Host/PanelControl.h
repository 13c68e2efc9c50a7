// Host only: the panel settings the display service stand-in was given, for tests.
#pragma once
#include "Plovix/Tessel/Export.h"

namespace Plovix {
namespace Tessel {
namespace Host {

struct PanelSettings {
  int brightness;
  int contrast;
  int backlight;
};
TESSEL_API PanelSettings Panel(unsigned long screen);

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
