// The whole program in this process on the virtual clock, visiting the LCD & Touch menu with
// its LCD test, the service menu and the backlight calibration from the main menu. With
// PX_FACTORY_PICTURES set, each screen is written there as a PNG on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "ProgramKeys.h"
#include "protocol/TollgateEventMsg.h"
#include "pxos/host/CommandControl.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/FactoryTools.h"

using namespace Plovix::Tessel;
using factorytest::Chord;
using factorytest::Drawn;

namespace {
// The factory layer (the top one) as a picture, when pictures are asked for.
void Picture(const std::string& name) {
  const char* folder = std::getenv("PX_FACTORY_PICTURES");
  if (folder == nullptr) return;
  const auto layers = Host::Layers();
  if (layers.empty()) return;
  Host::Image image = Host::SurfaceImage(layers.back().handle);
  for (uint32_t& p : image.pixels) p |= 0xFF000000u;  // as the panel shows it, opaque
  Host::WritePng(image, std::string(folder) + "/" + name + ".png");
}

// A moment on the virtual clock at which the screen is taken (a message nobody acts on).
void PictureAt(uint64_t msecs, const std::string& name) {
  Host::Inject(CTollgateEventMsg(), Host::AtMSecs(msecs), [name] { Picture(name); });
}

}  // namespace

TEST(TollgateProgramVisits, LcdAndTouchServiceMenuAndBacklightCalibration) {
  factorytest::LayWholeProgram("_LCD_combined_test=3;\n");
  pxos::factory::InstallFactoryTools();
  Host::FreezeClock(0);
  Chord({kButtonLeft}, 10);  // LCD & Touch
  PictureAt(200, "lcd_touch_menu_320x240");
  Chord({kButtonUp}, 300);  // the LCD test: red for a second
  PictureAt(500, "lcd_test_red_320x240");
  Chord({kButtonHome}, 2000);             // the LCD test ends
  Chord({kButtonHome}, 2100);             // the menu's own screen
  Chord({kButtonHome}, 2200);             // back to the main menu
  Chord({kButtonA, kButtonRight}, 3000);  // service menu
  PictureAt(3500, "service_menu_320x240");
  Chord({kButtonHome}, 4000);
  Chord({kButtonA, kButtonDown}, 5000);  // backlight and ADC calibration
  PictureAt(5600, "backlight_calibration_320x240");
  Chord({kButtonHome}, 6000);
  Chord({kButtonVolumeUp, kButtonVolumeDown}, 7000);
  EXPECT_EQ(0, factorytest::RunProgram());
  Host::UnfreezeClock();
  EXPECT_TRUE(pxos::device::PoweredOff());
  EXPECT_EQ(2, Drawn("LCD & Touch Screen Tests"));
  EXPECT_EQ(1, Drawn("Red Test"));
  EXPECT_EQ(1, Drawn("Special Commands Menu"));
  EXPECT_EQ(1, Drawn("Backlight and ADC Calibration"));
  EXPECT_EQ(4, Drawn("<Up>......................................Button Test"));  // the main menu, after each
  EXPECT_EQ(0, pxos::commands::UnknownCount());
}
