// The system screens: the description lookup by platform and the device's locale, and the
// power-down screen's picture and stop request by log-out cause, power state and the charging
// picture, drawn on the manager's overlay.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Plovix/Tessel/Host/PowerControl.h"
#include "Plovix/Tessel/Host/ReportControl.h"
#include "ViewFrameTestSupport.h"
#include "internal/AppScreens.h"
#include "internal/SystemScreens.h"

using namespace Plovix::Tessel;
using vftest::Base;
using vftest::Picture;

namespace {
void DeviceLocale(const char* code) {
  pxtest::WriteFile("/PX/Bulk/settings.cfg", std::string("Locale=") + code + "\n");
}
}  // namespace

// Localised file, then the language's file, then the plain one taken untested; a code too
// short for a country (or a language) falls through. The platform type is read once per process.
TEST(SystemScreens, DescriptionLookup) {
  struct Case {
    const char* platform;
    const char* locale;
    const char* name;
    std::vector<std::string> present;  // under the base folder
    const char* expected;              // under the base folder; "" for no path
  } cases[] = {
      {"Tamsel",
       "fr-ca",
       "PowerDown",
       {"V7D_fr/Data/PowerDown_ca.json", "V7D_fr/Data/PowerDown.json"},
       "V7D_fr/Data/PowerDown_ca.json"},
      {"Tamsel", "fr-ca", "Second", {"V7D_fr/Data/Second.json"}, "V7D_fr/Data/Second.json"},
      {"Tamsel", "fr-ca", "Third", {}, "V7D/Data/Third.json"},
      {"Tamsel", "fr", "Short", {"V7D_fr/Data/Short.json"}, "V7D_fr/Data/Short.json"},
      {"Tamsel", "f", "Shorter", {}, "V7D/Data/Shorter.json"},
  };
  for (const Case& c : cases) {
    Host::SetPlatformName(c.platform);
    DeviceLocale(c.locale);
    for (const std::string& file : c.present) pxtest::WriteFile(Base() + file, "{}");
    CSystemData::Instance()->SetLocaleCode("xx-yy");  // a title's own code
    const screens::Locale locale = screens::ResetLocale();
    EXPECT_EQ("xx-yy", locale.saved.raw()) << c.name;
    const std::string expected = *c.expected ? Base() + c.expected : "";
    EXPECT_EQ(expected, screens::DescriptionPath(c.name, locale).raw()) << c.platform << " " << c.locale;
  }
}

TEST(SystemScreens, DescriptionLookupWithOnlyTheBaseFile) {
  Host::SetPlatformName("TUVA");
  DeviceLocale("de-de");
  pxtest::WriteFile(Base() + "TuvaAssets/Data/Pause.json", "{}");
  EXPECT_EQ(Base() + "TuvaAssets/Data/Pause.json", screens::DescriptionPath("Pause", screens::ResetLocale()).raw());
}

TEST(SystemScreens, NoDescriptionOnTypeOne) {
  Host::SetPlatformName("Kobi");
  pxtest::WriteFile(Base() + "V7D/Data/PowerDown.json", "{}");
  EXPECT_EQ("", screens::DescriptionPath("PowerDown", screens::ResetLocale()).raw());
}

namespace {
const uint32_t kHome = 0xFF0000C0, kLow = 0xFFC00000, kShut = 0xFF00C000, kCharging = 0xFFC0C000, kNone = 0;

// A handheld with the power-down pictures in plain colours, and its manager.
CAppManager* InstallPowerDown() {
  Host::SetPlatformName("Tamsel");
  DeviceLocale("en-us");
  pxtest::WriteFile(Base() + "V7D/Data/PowerDown.json",
                    "{\"ReturningHome\": \"V7D/Art/home.png\", \"LowBatteries\": \"V7D/Art/low.png\","
                    " \"Shutdown\": \"V7D/Art/shut.png\", \"BatteryCharging\": \"V7D/Art/charging.png\"}");
  Picture(Base() + "V7D/Art/home.png", 320, 240, kHome);
  Picture(Base() + "V7D/Art/low.png", 320, 240, kLow);
  Picture(Base() + "V7D/Art/shut.png", 320, 240, kShut);
  Picture(Base() + "V7D/Art/charging.png", 320, 240, kCharging);
  CAppManager* manager = CAppManager::Instance();
  manager->mShutDownRequested = false;
  return manager;
}

void ClearOverlay(CAppManager* manager) {
  boost::shared_ptr<CBlitBuffer> overlay = manager->GetOverlayBuffer();
  overlay->blitRect(tRect{0, static_cast<int16_t>(overlay->width), 0, static_cast<int16_t>(overlay->height)}, 0, 0, 0,
                    0, false);
}
}  // namespace

// One Enter and one Update per case: which picture the overlay shows, whether the video
// request (8 bytes) was sent, after the picture and before the stop request, and whether the
// manager was asked to stop; the title's locale comes back at Exit.
TEST(PowerDownScreen, CauseByPowerStateBySaveScreen) {
  CAppManager* manager = InstallPowerDown();
  struct Case {
    int cause;
    tPowerState state;
    bool saveScreen;
    uint32_t picture;
    bool video;
    bool stops;
  } cases[] = {
      {1, kPowerBattery, false, kHome, false, true},  {2, kPowerBattery, false, kShut, true, true},
      {3, kPowerBattery, false, kShut, true, true},   {3, kPowerShutdown, false, kNone, false, true},
      {4, kPowerLowBattery, false, kLow, true, true}, {4, kPowerShutdown, false, kNone, false, true},
      {5, kPowerBattery, false, kHome, false, true},  {5, kPowerShutdown, false, kHome, false, true},
      {6, kPowerExternal, false, kShut, true, true},  {5, kPowerCharging, false, kCharging, false, false},
      {5, kPowerExternal, true, kNone, false, false}, {5, kPowerRechargeable, true, kNone, false, true},
      {2, kPowerBattery, true, kShut, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cause " << c.cause << " state " << c.state << " save " << c.saveScreen);
    ClearOverlay(manager);
    manager->mShutDownRequested = false;
    manager->mLogOutCause = static_cast<uint8_t>(c.cause);
    manager->mDisplaySaveScreen = c.saveScreen;
    Host::SetPowerState(c.state);
    CSystemData::Instance()->SetLocaleCode("fr-fr");
    Host::ResetReports();
    int requests = 0;  // what the video request found: the picture up, the stop not yet asked
    Host::OnReportSocket([&](const std::string& path) {
      if (path != "/tmp/video_events_socket") return;
      ++requests;
      EXPECT_EQ(c.picture, vftest::OverlayPixel(160, 120));
      EXPECT_FALSE(manager->mShutDownRequested);
    });
    CPowerDownState screen;
    screen.Enter();
    screen.Update();
    Host::OnReportSocket(nullptr);
    EXPECT_EQ(c.picture, vftest::OverlayPixel(160, 120));
    EXPECT_EQ(c.video ? 1 : 0, requests);
    EXPECT_EQ(c.video ? 8u : 0u, Host::ReportBytes("/tmp/video_events_socket").size());
    EXPECT_EQ(c.stops, manager->mShutDownRequested);
    screen.Exit();
    EXPECT_EQ("fr-fr", CSystemData::Instance()->GetLocaleCode().raw());
  }
}

// Charging: the picture stays over many turns while power states 1 to 5 and 7 come and go;
// only state 6 (the charger removed) stops the manager.
TEST(PowerDownScreen, ChargingWaitsForTheChargerToGo) {
  CAppManager* manager = InstallPowerDown();
  manager->mLogOutCause = 5;
  manager->mDisplaySaveScreen = false;
  Host::SetPowerState(kPowerCharging);
  CPowerDownState screen;
  screen.Enter();
  EXPECT_TRUE(manager->mDisplaySaveScreen);
  for (tPowerState state :
       {kPowerExternal, kPowerBattery, kPowerLowBattery, kPowerShutdown, kPowerCritical, kPowerCharging}) {
    Host::SetPowerState(state);
    screen.Update();
    EXPECT_FALSE(manager->mShutDownRequested) << state;
    EXPECT_EQ(kCharging, vftest::OverlayPixel(160, 120)) << state;
  }
  mkdir(PX_SCREEN_OUTPUT, 0755);
  Host::WritePng(Host::SurfaceImage(manager->GetOverlayHandle()),
                 std::string(PX_SCREEN_OUTPUT) + "/PowerDownCharging.png");
  Host::SetPowerState(kPowerRechargeable);
  screen.Update();
  EXPECT_TRUE(manager->mShutDownRequested);
  screen.Exit();
}

// A description without the picture's key draws nothing, and the manager still stops.
TEST(PowerDownScreen, MissingKeyDrawsNothingAndStops) {
  CAppManager* manager = InstallPowerDown();
  pxtest::WriteFile(Base() + "V7D/Data/PowerDown.json", "{}");
  ClearOverlay(manager);
  manager->mLogOutCause = 2;
  Host::SetPowerState(kPowerBattery);
  CPowerDownState screen;
  screen.Enter();
  screen.Update();
  EXPECT_EQ(kNone, vftest::OverlayPixel(160, 120));
  EXPECT_TRUE(manager->mShutDownRequested);
  screen.Exit();
}
