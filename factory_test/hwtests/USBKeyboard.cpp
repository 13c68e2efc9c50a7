// The USB keyboard screen: device search, key display, and the hardware-QA keypad-3 stream.
#include "hwtests/USBKeyboard.h"

#include <ctype.h>
#include <linux/input.h>
#include <stdio.h>
#include <string.h>

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "pxinput/Input.h"
#include "pxos/FileSystem.h"
#include "hwtests/KeyNames.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
// Only whether this file opens matters; its contents are never read.
const char kHardwareQAFile[] = "/mfgdata/hwqa";
const unsigned long kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF,
                    kGreen = 0xFF00FF00, kHomeGreen = 0xFF44CC00;
const char kConnection[] = "          Please Check Keyboard Connection";
const int kMaxDevices = 8;
// Process compares these against Now(): the first KP3 must arrive within kFirstKeyWait, and each
// later one within kNextKeyWait.
const long kFirstKeyWait = 500000, kNextKeyWait = 20000;  // clock() counts, 1,000,000 a second
}  // namespace

// eventFd_ at -1 means no input device is held; CheckKeyboard then reports an error.
CUSBKeyboard::CUSBKeyboard(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kButtonTestHandledTypes, 2),
      proto_(displayHandle, debounce),
      lastKeyCode_(-1),
      colorToggle_(false),
      timeout_(),
      eventFd_(-1),
      hwqaMode_(false) {}

CUSBKeyboard::~CUSBKeyboard() {
  proto_.events.UnregisterEventListener(this);
  if (eventFd_ >= 0) pxinput::Close(eventFd_);
}

long CUSBKeyboard::Now() { return static_cast<long>(proto_.kernel.GetElapsedTimeAsUSecs()); }

// hwqaMode_ is chosen each time the screen activates. Activate then blocks in Process, whose
// result (always 0) it returns.
int CUSBKeyboard::Activate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "Activating USB Keyboard\n");
  FILE* hwqa = pxos::Fopen(kHardwareQAFile, "r");
  hwqaMode_ = hwqa != nullptr;
  if (hwqa != nullptr) fclose(hwqa);
  proto_.pending = 0;
  proto_.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(proto_.display.GetPitch(proto_.displayHandle)));
  proto_.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  proto_.PrepareScreen(kFontSize);
  DisplayScreen(kBlack, kHomeGreen, "               USB Keyboard Test");
  proto_.events.RegisterEventListener(this, 0);
  return Process();
}

void CUSBKeyboard::Deactivate() {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "USBKeyboard.cpp", "Deactivate");
  proto_.events.UnregisterEventListener(this);
  proto_.PostEndOfTest();
}

tEventStatus CUSBKeyboard::Notify(const IEventMessage& msg) {
  proto_.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "USBKeyboard.cpp", "Notify", __LINE__);
  proto_.StoreEvent(msg);
  proto_.debug.DebugOut(kDbgLvlVerbose, "CUSBKeyboard --- Event Type = 0x%x, ",
                        static_cast<unsigned>(proto_.lastEventType));
  proto_.debug.DebugOut(kDbgLvlVerbose, "CUSBKeyboard -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(proto_.buttonState), static_cast<unsigned>(proto_.buttonTransition));
  // Power-off is handled here on the event thread, so it works even while Process is stuck in the
  // failed state.
  if (msg.GetEventType() == kButtonStateChanged && proto_.pending == kTollgatePowerOff) {
    proto_.pending = 0;
    proto_.PowerOff();
  }
  return kEventStatusOK;
}

// Returns 0 when word occurs in text and 1 otherwise; a null argument counts as not found.
int CUSBKeyboard::LookForString(const char* text, const char* word) {
  if (text == nullptr || word == nullptr) return 1;
  return strstr(text, word) != nullptr ? 0 : 1;
}

// Scans event0..event7 and keeps the first device whose upper-cased name holds both "USB" and
// "KEYBOARD"; for example, "usb keyboard" becomes "USB KEYBOARD" and matches. Returns 0 when one
// is found, 1 otherwise.
int CUSBKeyboard::StartKeyboard() {
  lastKeyCode_ = -1;
  colorToggle_ = false;
  for (int i = 0; i < kMaxDevices; ++i) {
    char path[32];
    snprintf(path, sizeof(path), "/dev/input/event%d", i);
    const int fd = pxinput::Open(path);
    // The search stops at the first device that fails to open, so later numbers are not tried.
    if (fd < 0) break;
    char name[33] = "";
    if (pxinput::GetName(fd, name, 32) < 0) {
      pxinput::Close(fd);
      break;
    }
    // Terminates the name even if GetName filled all 32 bytes.
    name[32] = '\0';
    proto_.debug.DebugOut(kDbgLvlVerbose, "### NAME - %s\r\n", name);
    for (char* p = name; *p != '\0'; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    if (LookForString(name, "USB") == 0 && LookForString(name, "KEYBOARD") == 0) {
      if (eventFd_ >= 0) pxinput::Close(eventFd_);
      eventFd_ = fd;
      proto_.debug.DebugOut(kDbgLvlVerbose, "### FOUND USB Keyboard - %s\r\n", path);
      return 0;
    }
    pxinput::Close(fd);
  }
  return 1;
}

// Codes the table has no name for come back as their decimal value, e.g. "600".
Glib::ustring CUSBKeyboard::KeyName(int code) {
  if (code >= 0 && code < kKeyCount && keys[code] != nullptr) return keys[code];
  char number[16];
  snprintf(number, sizeof(number), "%d", code);
  return number;
}

// Returns 0 when nothing is waiting or events were shown, 1 on a device error or a wrong key in
// hwqa mode, and -1 when hwqa mode sees KP3. The zero timeout makes the wait a poll.
int CUSBKeyboard::CheckKeyboard() {
  if (eventFd_ < 0) return 1;
  timeout_.tv_sec = 0;
  timeout_.tv_usec = 0;
  const int ready = pxinput::WaitReadable(eventFd_, &timeout_);
  if (ready < 0) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Error select file event USB\r\n");
    return 1;
  }
  if (ready == 0) return 0;
  // Whole events of this machine's layout: 16 bytes on the 32-bit device, 24 here.
  struct input_event events[1024 / sizeof(struct input_event)];
  const long got = pxinput::Read(eventFd_, events, sizeof(events));
  // Fewer bytes than one whole event is treated as an error. Trailing bytes of a partial event are
  // dropped by the integer division below.
  if (got < static_cast<long>(sizeof(struct input_event))) {
    proto_.debug.DebugOut(kDbgLvlImportant, "Error reading file event4\r\n");
    return 1;
  }
  const size_t count = static_cast<size_t>(got) / sizeof(struct input_event);
  for (size_t i = 0; i < count; ++i) {
    const int type = events[i].type, code = events[i].code;
    if (type == EV_SYN || (type == EV_MSC && (code == MSC_RAW || code == MSC_SCAN))) continue;
    proto_.debug.DebugOut(kDbgLvlVerbose, "Type3 %d   Code %d\n", type, code);
    const Glib::ustring name = KeyName(code);
    // In hwqa mode the first event that is not skipped decides the call, and the rest of the batch
    // is ignored.
    if (hwqaMode_) {
      lastKeyCode_ = code;
      if (name == "KP3") {
        DisplayScreen(kBlue, kWhite, "          Keyboard Input <" + name + ">");
        return -1;
      }
      DisplayScreen(kRed, kWhite, "          WRONG INPUT <" + name + ">");
      return 1;
    }
    // Consecutive events with the same code are shown once; for example, a press and release of
    // one key display a single line.
    if (code == lastKeyCode_) continue;
    lastKeyCode_ = code;
    DisplayScreen(colorToggle_ ? kBlue : kGreen, kWhite, "          Keyboard Input <" + name + ">");
    colorToggle_ = !colorToggle_;
  }
  return 0;
}

// Loops until Home or Menu. After any failure it only sleeps and waits. In normal mode there is no
// timeout.
int CUSBKeyboard::Process() {
  long deadline = Now() + kFirstKeyWait;
  bool failed = false, accepted = false;
  proto_.debug.DebugOut(kDbgLvlVerbose, "**** Starting USB Keyboard\n");
  if (StartKeyboard() != 0) {
    proto_.debug.DebugOut(kDbgLvlImportant, "## CANNOT OPEN KEYBOARD EVENT FILE\r\n");
    DisplayScreen(kRed, kWhite, kConnection);
    failed = true;
  }
  for (;;) {
    const unsigned long keys = proto_.TakePending();
    if (keys == kTollgateHome || keys == kTollgateMenu) break;
    if (failed) {
      // Nothing more happens here; the time the operator takes passes meanwhile.
      proto_.kernel.TaskSleep(1);
      continue;
    }
    const int result = CheckKeyboard();
    if (result == 1) {
      DisplayScreen(kRed, kWhite, kConnection);
      failed = true;
    } else if (hwqaMode_ && result == -1) {
      // Trace: the first KP3 resets the deadline to Now + kFirstKeyWait, and only later ones
      // tighten it to Now + kNextKeyWait.
      deadline = Now() + (accepted ? kNextKeyWait : kFirstKeyWait);
      accepted = true;
      proto_.debug.DebugOut(kDbgLvlVerbose, "VALID KEY\n");
    } else if (hwqaMode_ && result == 0) {
      const long now = Now();
      proto_.debug.DebugOut(kDbgLvlVerbose, "CHECKING TIMEOUT %ld   %ld\n", now, deadline);
      // A timeout only shows the message and sets failed. The screen stays until Home.
      if (now > deadline) {
        DisplayScreen(kRed, kWhite, "          Timed Out Waiting for Input");
        failed = true;
      }
    }
  }
  Deactivate();
  return 0;
}

// Fills the whole surface with color, starting from row 0.
void CUSBKeyboard::ClearDisplay(unsigned long color) {
  tFontSurf& s = proto_.surface;
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, color, 0);
  proto_.Invalidate();
}

void CUSBKeyboard::DisplayLine(unsigned long color, int line, const Glib::ustring& text) {
  proto_.font.SetFontColor(color);
  int x = 0, y = line * proto_.LineHeight();
  proto_.font.DrawString(text, x, y, &proto_.surface);
  proto_.Invalidate();
}

// Clears to background, writes text on row 2 and the return hint on row 14.
void CUSBKeyboard::DisplayScreen(unsigned long background, unsigned long color, const Glib::ustring& text) {
  ClearDisplay(background);
  DisplayLine(color, 2, text);
  DisplayLine(color, 14, "Press <Home> to return to PREVIOUS MENU");
}
