// The factory program on the host device, driven by a session file: a fresh device root,
// the board the session names, the operator's steps on the virtual clock, and the screen as a
// numbered PNG after every step that changed it. Ends when the program powers the device off.
//
//   tollgate-session [device image] [session, a device path] [folder for the pictures]
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "Plovix/Tessel/AccelerometerMPI.h"
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/AccelerometerControl.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "Plovix/Tessel/Host/DisplayControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "SessionScript.h"
#include "app/TollgateMain.h"
#include "pxos/DeviceRoot.h"
#include "pxos/host/DeviceCommands.h"
#include "pxos/host/FactoryTools.h"
#include "pxos/host/ScopedDeviceRoot.h"

namespace fs = std::filesystem;
using namespace Plovix::Tessel;

namespace {
const int kStepGapMs = 40;     // between two steps: the program settles its screen
const int kEndAfterMs = 5000;  // a session that never powers off is ended this long after its last step
std::string gPictures;
int gPictureCount = 0;
Host::Image gLast;
std::thread::id gProgramThread;

void WriteDeviceFile(const std::string& logical, const std::string& text) {
  const fs::path path = pxos::HostPath(logical);
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadDeviceFile(const std::string& logical) {
  std::ifstream in(pxos::HostPath(logical), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The board files, kernel log and command line the session's board lines describe.
void LayBoard(const pxsession::Board& b) {
  const std::string dir = "/sys/devices/system/board/";
  WriteDeviceFile(dir + "platform_family", b.family + "\n");
  WriteDeviceFile(dir + "platform", b.platform + "\n");
  WriteDeviceFile(dir + "lcd_size", std::to_string(b.width) + "x" + std::to_string(b.height) + "\n");
  WriteDeviceFile(dir + "system_rev", "0x12\n");
  WriteDeviceFile(dir + "lcd_mfg", "CPT 4.3 inch\n");
  WriteDeviceFile("/var/log/dmesg", b.bma222 ? "[    1.250000] bma222 2-0008: BMA222 accelerometer found\n"
                                             : "[    1.250000] accelerometer: none found\n");
  WriteDeviceFile("/proc/cmdline", b.sdBoot ? "console=ttyS0 root=/dev/mmcblk0p2 rootwait\n"
                                            : "console=ttyS0 root=/dev/mtdblock5 rootfstype=ubifs\n");
  // The program's font, copied from a Debian font when the image has none.
  if (!fs::exists(pxos::HostPath("/PX/Base/Tollgate/rsrc/Verdana.ttf")))
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                  pxos::HostPath("/PX/Base/Tollgate/rsrc/Verdana.ttf"));
  Host::SetScreenSize(b.width, b.height);
}

// Writes the composed screen when it differs from the last one written.
void Snapshot(const std::string& label) {
  Host::Image screen = Host::ComposeScreen();
  if (screen.pixels == gLast.pixels && screen.width == gLast.width) return;
  gLast = screen;
  std::string name = label;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '-';
  char file[256];
  snprintf(file, sizeof(file), "%s/%02d-%s.png", gPictures.c_str(), ++gPictureCount, name.substr(0, 60).c_str());
  if (!Host::WritePng(screen, file)) fprintf(stderr, "tollgate-session: cannot write %s\n", file);
}

// Each step goes at its own time; just before it, the screen its predecessor left is taken.
uint64_t Schedule(const pxsession::Session& session) {
  uint64_t at = 200;  // the menu is up by then
  unsigned long held = 0;
  std::string previous = "menu";
  for (const pxsession::Step& step : session.steps) {
    const std::string label = previous;
    auto before = [label]() { Snapshot(label); };
    switch (step.kind) {
      case pxsession::Step::kDown:
        held |= step.keys;
        Host::Inject(CButtonMessage({held, step.keys, 0}), Host::AtMSecs(at), before);
        break;
      case pxsession::Step::kUp:
        held &= ~step.keys;
        Host::Inject(CButtonMessage({held, step.keys, 0}), Host::AtMSecs(at), before);
        break;
      case pxsession::Step::kHeadset:
        held = step.keys != 0 ? (held | 0x1000) : (held & ~0x1000ul);
        Host::Inject(CButtonMessage({held, 0x1000, 0}), Host::AtMSecs(at), before);
        break;
      case pxsession::Step::kPower:
        Host::Inject(CPowerMessage(static_cast<tPowerState>(step.keys)), Host::AtMSecs(at), before);
        break;
      case pxsession::Step::kAccel: {
        // The unit comes to rest: a sample as it settles, then polls read the new position
        // (with a ripple of one count).
        const Host::AccelerometerPosition p{step.counts[0], step.counts[1], step.counts[2], 1, 7};
        Host::Inject(CAccelerometerMessage(tAccelerometerData{p.x, p.y, p.z, 0, 0}), Host::AtMSecs(at), [before, p] {
          before();
          Host::SetAccelerometerPosition(p);
        });
        break;
      }
      case pxsession::Step::kWait: at += static_cast<uint64_t>(step.msecs); break;
      case pxsession::Step::kUSB:
      case pxsession::Step::kCartridge: break;  // events of timed sessions, never in a factory one
    }
    at += kStepGapMs;
    previous = step.text;
  }
  return at;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string image = argc > 1 ? argv[1] : "host/device_image";
  const std::string sessionPath = argc > 2 ? argv[2] : "/usr/share/tollgate/session.txt";
  gPictures = argc > 3 ? argv[3] : "build/factory-screens";
  static std::unique_ptr<pxos::ScopedDeviceRoot> device;
  device.reset(new pxos::ScopedDeviceRoot(image, "/tmp/pxdev.XXXXXX"));
  if (!device->ok()) {
    fprintf(stderr, "tollgate-session: cannot lay the device image %s\n", image.c_str());
    return 2;
  }
  pxsession::Session session;
  std::string error;
  if (!pxsession::ParseSession(ReadDeviceFile(sessionPath), session, error)) {
    fprintf(stderr, "tollgate-session: %s: %s\n", sessionPath.c_str(), error.c_str());
    return 2;
  }
  std::error_code ec;
  fs::remove_all(gPictures, ec);
  fs::create_directories(gPictures);
  LayBoard(session.board);
  setenv("PX_DEBUG_QUIET", "1", 0);

  pxos::device::InstallDeviceCommands();
  pxos::factory::InstallFactoryTools();
  gProgramThread = std::this_thread::get_id();
  pxos::device::OnPowerOff([] {
    Snapshot("powered-off");
    printf("tollgate-session: the device powered off; %d pictures in %s\n", gPictureCount, gPictures.c_str());
    fflush(stdout);
    if (std::this_thread::get_id() != gProgramThread) {
      device.reset();  // off from the event thread: the program does not return on the device either
      _exit(0);
    }
  });
  Host::FreezeClock(0);
  const uint64_t last = Schedule(session);
  Host::Inject(CPowerMessage(kPowerShutdown), Host::AtMSecs(last + kEndAfterMs),
               [] { printf("tollgate-session: the session ended without powering off; power down\n"); });
  char argv0[] = "/PX/Base/Tollgate/Tollgate";
  char* args[] = {argv0, nullptr};
  return TollgateMain(1, args);
}
