// The accelerometer test: the stored calibration into the chip, then the orientation screens
// drawn from the event thread until Home.
#include "hwtests/motion/AccelTest.h"

#include <glibmm/ustring.h>

#include <cmath>
#include <cstdio>

#include "Plovix/Tessel/ButtonMPI.h"
#include "ShellWord.h"
#include "config/SysConfig.h"
#include "globals/Globals.h"
#include "hwtests/motion/AccelChip.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
// The three event families this listener takes; the 3 given to IEventListener in the constructor
// is this array's length.
const unsigned long kAccelEventHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents, kAllAccelerometerEvents};
const unsigned long kAccelInstruction = 0xff44cc00;
const char kCalFile[] = "/tmp/aclcal";
// The record holds exactly this many numbers; the axes use p[1], p[2], p[3], p[5], p[6] and p[7],
// and the tenth, p[9], is the signature.
const int kParams = 10;
// p[9] must equal this exactly, or the whole record is refused before any chip write.
const double kSignature = 65536.0;

// The record holds 32-bit means; anything else (inf, nan, out of range) is no number of it.
bool Usable(double v) { return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0; }
}  // namespace

// Neither listener is registered until Activate, and mDrawing starts false, so no orientation
// screen can be drawn before then.
CAccelTest::CAccelTest(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kAccelEventHandledTypes, 3),
      mProto(displayHandle, debounce),
      mAccelerometer(new CAccelerometerMPI),
      mDrawing(false),
      orientation_(0),
      pendingButtons_(0) {}

// Unregisters from both sources as Deactivate does, and sets the volume to 0 after ErrorExit may
// have raised it to 8.
CAccelTest::~CAccelTest() {
  mAccelerometer->UnregisterEventListener(this);
  mProto.events.UnregisterEventListener(this);
  pxos::System("pxd-ctrl set volume 0");
}

// Blocks on the main thread: the calibration is written before anything is drawn, then drawing is
// allowed, both listeners registered and the first screen drawn, and ProcessButton waits for Home
// or Menu; its 0 is returned.
int CAccelTest::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating AccelTest\n");
  pendingButtons_ = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n", mProto.display.GetPitch(mProto.displayHandle));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting font attributes ...\n");
  mProto.PrepareScreen(kFontSize_Large);
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to GetFontMetrics\n");
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to display screen\n");
  // A missing or refused record goes through ErrorExit, which sounds the tone and runs Deactivate;
  // Activate then returns 0 without registering a listener or drawing an orientation screen.
  if (LoadCalibration() != 0) {
    ErrorExit();
    return 0;
  }
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterAccelListener\n");
  {
    std::lock_guard<std::mutex> g(mDrawLock);
    mDrawing = true;
  }
  mAccelerometer->RegisterEventListener(this);
  mAccelerometer->SetAccelerometerMode(kAccelerometerModeOrientation);
  mProto.kernel.TaskSleep(100);
  // Seeds orientation_ after the mode change and a 100 ms pause; it picks the first screen until
  // an orientation event replaces it.
  orientation_ = mAccelerometer->GetOrientation();
  mProto.debug.DebugOut(kDbgLvlVerbose, "About to RegisterEventListener\n");
  mProto.events.RegisterEventListener(this, 0);
  DisplayScreen();
  return ProcessButton();
}

int CAccelTest::LoadCalibration() {
  const int status = pxos::System("mfgdata get aclcal > /tmp/aclcal");
  if (status != 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Can't get acl cal data, return %d\n", status);
    return -1;
  }
  FILE* f = pxos::Fopen(kCalFile, "r");
  if (f == nullptr) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Can't OPEN acl cal data at /tmp/, return NULL.\n");
    return -1;
  }
  double p[kParams];
  // fscanf skips any whitespace between numbers, so the ten values may sit on one line or on
  // several.
  for (int i = 0; i < kParams; ++i) {
    // A token that is no number ends the record as its end would: nothing of it is used.
    if (fscanf(f, "%lf", &p[i]) != 1 || !Usable(p[i])) {
      mProto.debug.DebugOut(kDbgLvlImportant, "Cant read %dth param\n", i);
      fclose(f);
      return -1;
    }
    mProto.debug.DebugOut(kDbgLvlVerbose, " %dth param: %10.0lf\n", i, p[i]);
  }
  fclose(f);
  if (p[9] != kSignature) {
    mProto.debug.DebugOut(kDbgLvlImportant, " Signature error %10.0lf\n", p[9]);
    return -1;
  }
  // Each axis from the two positions in which it carries no gravity.
  const double x = (p[3] + p[6]) / 2, y = (p[1] + p[7]) / 2, z = (p[2] + p[5]) / 2;
  // For example p[3] = 100 and p[6] = 300 give x = 200. The commands run in order and their
  // statuses are not inspected, so 0 is returned once every line has run.
  const std::vector<std::string> cmds = accelchip::OffsetCommands(x, y, z);
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (i + 1 < cmds.size()) mProto.debug.DebugOut(kDbgLvlVerbose, "Sending cmd: %s\n", cmds[i].c_str());
    pxos::System(cmds[i].c_str());
  }
  return 0;
}

// Plays the tone from the application path, "." when gAppPath is null, quoted by ShellWord so a
// space in the path stays one argument, then ends the test through Deactivate.
void CAccelTest::ErrorExit() {
  pxos::System("pxd-ctrl set volume 8");
  const std::string cmd =
      "aplay -t raw -c 1 " +
      SparvoShell::ShellWord(std::string(gAppPath != nullptr ? gAppPath : ".") + "/rsrc/SineSmall.raw");
  mProto.debug.DebugOut(kDbgLvlVerbose, "Error exit. Sending cmd: %s\n", cmd.c_str());
  pxos::System(cmd.c_str());
  Deactivate();
}

void CAccelTest::ClearDisplay() { mProto.ClearDisplay(); }

// Called from Activate on the main thread and from Notify on the event thread; the lock spans the
// whole draw so Deactivate cannot reset the font midway through it.
void CAccelTest::DisplayScreen() {
  std::lock_guard<std::mutex> g(mDrawLock);
  if (!mDrawing) return;  // not yet, or no longer: the main thread owns the screen
  mProto.font.SetFontColor(0xffffffff);
  mProto.FullBacklight();
  struct Screen {
    const char* trace;
    const char* label;
    unsigned long color;
    int labelX, labelY, textX, textY;
  };
  // Each entry places the label and instructions for the rotation of the same index; for
  // orientation 1 on a 320-wide screen the label starts at (320, 0) and the text at (275, 0).
  const int w = gWidth, h = gHeight;
  const Screen screens[4] = {
      {"Accel Landscape Down Display\n", "LANDSCAPE VIEW\n", 0xffffffff, 0, 0, 0, 45},
      {"Accel Portrait Down Display\n", "PORTRAIT VIEW\n", 0xffffff00, w, 0, w - 45, 0},
      {"Accel Landscape Reverse Down Display\n", "LANDSCAPE UPSIDE DOWN VIEW\n", 0xff0000ff, w, h, w, h - 45},
      {"Accel Portrait Reverse Down Display\n", "PORTRAIT UPSIDE DOWN VIEW\n", 0xffff0000, 0, h, 45, h},
  };
  // Read once so the bounds check, the lookup and the font rotation agree even if the event thread
  // stores a new orientation meanwhile.
  const int o = orientation_;
  if (o >= 0 && o <= 3) {
    const Screen& s = screens[o];
    mProto.debug.DebugOut(kDbgLvlVerbose, "%s", s.trace);
    ClearDisplay();
    mProto.font.SetFontRotation(static_cast<unsigned>(o));
    mProto.font.SetFontColor(s.color);
    int x = s.labelX, y = s.labelY;
    mProto.font.DrawString(Glib::ustring(s.label), x, y, &mProto.surface);
    mProto.font.SetFontColor(kAccelInstruction);
    x = s.textX;
    y = s.textY;
    mProto.font.DrawString(Glib::ustring("Rotate Left or Right for other\norientations\n\nPress Home to Exit"), x, y,
                           &mProto.surface);
  }
  mProto.Invalidate();
}

// Polls every 1 ms; exchange takes and clears the pending keys in one step, so a press stored by
// Notify in between is not lost. Only an exact Home or Menu value ends the loop; combinations are
// dropped.
int CAccelTest::ProcessButton() {
  for (;;) {
    mProto.kernel.TaskSleep(1);
    const uint32_t keys = pendingButtons_.exchange(0);
    if (keys == kTollgateHome || keys == kTollgateMenu) {
      mProto.debug.DebugOut(kDbgLvlVerbose, "### Terminating Accelerometer Test\n");
      Deactivate();
      return 0;
    }
    if (keys == kTollgatePowerOff) mProto.PowerOff();
  }
}

// The chip reset runs first; drawing is then stopped and the default font with rotation 0 restored
// under the lock, so a late orientation event cannot draw over the next test; only then are
// listeners removed and the end event posted.
void CAccelTest::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "AccelTest.cpp", "Deactivate");
  const std::vector<std::string> reset = accelchip::ResetCommands();
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s\n\n", reset[0].c_str());
  for (const std::string& cmd : reset) pxos::System(cmd.c_str());
  {
    std::lock_guard<std::mutex> g(mDrawLock);
    mDrawing = false;  // an orientation event from now on leaves the screen alone
    mProto.font.LoadFont("Verdana.ttf", static_cast<unsigned char>(kFontSize));
    mProto.font.SetFontAttr(mProto.font.GetFontAttr());
    mProto.font.SetFontRotation(0);
    mProto.font.GetFontMetrics(&mProto.metrics);
    mProto.ClearDisplay();
  }
  mAccelerometer->UnregisterEventListener(this);
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest("Accelerometer Test Complete Event posted \n");
}

tEventStatus CAccelTest::Notify(const IEventMessage& msg) {
  const tEventType type = msg.GetEventType();
  if (type == kButtonStateChanged) {
    const tButtonData data = static_cast<const CButtonMessage&>(msg).GetButtonState();
    mProto.debug.DebugOut(kDbgLvlVerbose, "CAccelTest --- Event Type = 0x%x, ", static_cast<unsigned>(type));
    mProto.debug.DebugOut(kDbgLvlVerbose, "CAccelTest -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                          static_cast<unsigned>(data.buttonState), static_cast<unsigned>(data.buttonTransition));
    // Only buttons that went down in this event count: state 0x3 with transition 0x1 gives 0x1.
    const uint32_t pressed = static_cast<uint32_t>(data.buttonState & data.buttonTransition);
    if (pressed != 0) pendingButtons_ = pressed;  // a release leaves the pending combination
  } else if (type == kOrientationChanged) {
    const auto* m = dynamic_cast<const CAccelerometerMessage*>(&msg);
    if (m == nullptr) return kEventStatusOK;
    mProto.debug.DebugOut(kDbgLvlVerbose, "CAccelTest --- Event Type = 0x%x, ", static_cast<unsigned>(type));
    orientation_ = m->GetOrientation();
    mProto.debug.DebugOut(kDbgLvlVerbose, "CAccelTest --- Orientation Register = %d\n", orientation_.load());
    DisplayScreen();
  }
  return kEventStatusOK;
}
