// The USB keyboard screen: device search, key display, and the hardware-QA keypad-3 stream.
#include "hwtests/board/USBKeyboard.h"

#include <ctype.h>
#include <linux/input.h>
#include <stdio.h>
#include <string.h>

#include "Plovix/Tessel/ButtonMPI.h"
#include "globals/Globals.h"
#include "hwtests/board/KeyNames.h"
#include "pxinput/Input.h"
#include "pxos/FileSystem.h"
#include "util/Util.h"

using namespace Plovix::Tessel;

namespace {
const unsigned long kUSBKeyboardButtonTestHandledTypes[] = {kAllButtonEvents, kAllTollgateEvents};
// Only the file's presence matters: it switches this activation to hardware-QA mode, and its
// contents are never read.
const char kUSBKeyboardHardwareQAFile[] = "/mfgdata/hwqa";
const unsigned long kUSBKeyboardBlack = 0xFF000000, kUSBKeyboardWhite = 0xFFFFFFFF, kUSBKeyboardRed = 0xFFFF0000,
                    kBlue = 0xFF0000FF, kUSBKeyboardGreen = 0xFF00FF00, kUSBKeyboardHomeGreen = 0xFF44CC00;
const char kConnection[] = "          Please Check Keyboard Connection";
// At most event0 to event7 are searched.
const int kMaxDevices = 8;
// Process adds these to Now()'s microsecond count: 500000 before the first accepted key and 20000
// after each further one.
const long kFirstKeyWait = 500000, kNextKeyWait = 20000;  // clock() counts, 1,000,000 a second
}  // namespace

// mEventFd of -1 means no device is open; the destructor closes the descriptor only when one is.
CUSBKeyboard::CUSBKeyboard(void* displayHandle, Cdebounce* debounce)
    : IEventListener(kUSBKeyboardButtonTestHandledTypes, 2),
      mProto(displayHandle, debounce),
      mLastKeyCode(-1),
      mColorToggle(false),
      mTimeout(),
      mEventFd(-1),
      hwqaMode_(false) {}

CUSBKeyboard::~CUSBKeyboard() {
  mProto.events.UnregisterEventListener(this);
  if (mEventFd >= 0) pxinput::Close(mEventFd);
}

long CUSBKeyboard::Now() { return static_cast<long>(mProto.kernel.GetElapsedTimeAsUSecs()); }

int CUSBKeyboard::Activate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "Activating USB Keyboard\n");
  FILE* hwqa = pxos::Fopen(kUSBKeyboardHardwareQAFile, "r");
  hwqaMode_ = hwqa != nullptr;
  if (hwqa != nullptr) fclose(hwqa);
  mProto.pending = 0;
  mProto.debug.DebugOut(kDbgLvlVerbose, "the pitch is: %d\n",
                        static_cast<int>(mProto.display.GetPitch(mProto.displayHandle)));
  mProto.debug.DebugOut(kDbgLvlVerbose, "setting alpha to %d%%\n", 50);
  mProto.PrepareScreen(kFontSize);
  DisplayScreen(kUSBKeyboardBlack, kUSBKeyboardHomeGreen, "               USB Keyboard Test");
  mProto.events.RegisterEventListener(this, 0);
  return Process();
}

void CUSBKeyboard::Deactivate() {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s()\n", "USBKeyboard.cpp", "Deactivate");
  mProto.events.UnregisterEventListener(this);
  mProto.PostEndOfTest();
}

// StoreEvent fills mProto's pending and button fields. Power-off is handled here on the event
// thread, with pending cleared first.
tEventStatus CUSBKeyboard::Notify(const IEventMessage& msg) {
  mProto.debug.DebugOut(kDbgLvlVerbose, "%s.%s().%d\n", "USBKeyboard.cpp", "Notify", __LINE__);
  mProto.StoreEvent(msg);
  mProto.debug.DebugOut(kDbgLvlVerbose, "CUSBKeyboard --- Event Type = 0x%x, ",
                        static_cast<unsigned>(mProto.lastEventType));
  mProto.debug.DebugOut(kDbgLvlVerbose, "CUSBKeyboard -- buttonState: 0x%x, buttonTransition: 0x%x\n",
                        static_cast<unsigned>(mProto.buttonState), static_cast<unsigned>(mProto.buttonTransition));
  if (msg.GetEventType() == kButtonStateChanged && mProto.pending == kTollgatePowerOff) {
    mProto.pending = 0;
    mProto.PowerOff();
  }
  return kEventStatusOK;
}

// Returns 0 when the word is found and 1 when it is absent or either pointer is null.
int CUSBKeyboard::LookForString(const char* text, const char* word) {
  if (text == nullptr || word == nullptr) return 1;
  return strstr(text, word) != nullptr ? 0 : 1;
}

// Search stops at the first node that cannot be opened or named, so a gap in the numbering ends
// it. The name is upper-cased, so "Generic Usb Keyboard" matches both words. The matching fd is
// kept in mEventFd, and every other one is closed.
int CUSBKeyboard::StartKeyboard() {
  mLastKeyCode = -1;
  mColorToggle = false;
  for (int i = 0; i < kMaxDevices; ++i) {
    char path[32];
    snprintf(path, sizeof(path), "/dev/input/event%d", i);
    const int fd = pxinput::Open(path);
    if (fd < 0) break;
    // 33 bytes with 32 requested leave room for the terminator written below, even for a
    // 32-character name.
    char name[33] = "";
    if (pxinput::GetName(fd, name, 32) < 0) {
      pxinput::Close(fd);
      break;
    }
    name[32] = '\0';
    mProto.debug.DebugOut(kDbgLvlVerbose, "### NAME - %s\r\n", name);
    for (char* p = name; *p != '\0'; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    if (LookForString(name, "USB") == 0 && LookForString(name, "KEYBOARD") == 0) {
      if (mEventFd >= 0) pxinput::Close(mEventFd);
      mEventFd = fd;
      mProto.debug.DebugOut(kDbgLvlVerbose, "### FOUND USB Keyboard - %s\r\n", path);
      return 0;
    }
    pxinput::Close(fd);
  }
  return 1;
}

// A code without a table name comes back as its decimal number; 300 becomes "300".
Glib::ustring CUSBKeyboard::KeyName(int code) {
  if (code >= 0 && code < kKeyCount && keys[code] != nullptr) return keys[code];
  char number[16];
  snprintf(number, sizeof(number), "%d", code);
  return number;
}

// Polls without blocking. Returns 1 for no device or an error, 0 for nothing read or ordinary
// keys, and -1 when QA mode accepts KP3.
int CUSBKeyboard::CheckKeyboard() {
  if (mEventFd < 0) return 1;
  mTimeout.tv_sec = 0;
  mTimeout.tv_usec = 0;
  const int ready = pxinput::WaitReadable(mEventFd, &mTimeout);
  if (ready < 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error select file event USB\r\n");
    return 1;
  }
  if (ready == 0) return 0;
  // Whole events of this machine's layout: 16 bytes on the 32-bit device, 24 here.
  struct input_event events[1024 / sizeof(struct input_event)];
  const long got = pxinput::Read(mEventFd, events, sizeof(events));
  if (got < static_cast<long>(sizeof(struct input_event))) {
    mProto.debug.DebugOut(kDbgLvlImportant, "Error reading file event4\r\n");
    return 1;
  }
  const size_t count = static_cast<size_t>(got) / sizeof(struct input_event);
  for (size_t i = 0; i < count; ++i) {
    const int type = events[i].type, code = events[i].code;
    // Press and release share a code, because the value is not checked; the repeat check below
    // shows each key once, and the same key twice in a row also only once.
    if (type == EV_SYN || (type == EV_MSC && (code == MSC_RAW || code == MSC_SCAN))) continue;
    mProto.debug.DebugOut(kDbgLvlVerbose, "Type3 %d   Code %d\n", type, code);
    const Glib::ustring name = KeyName(code);
    // In QA mode the first remaining event decides the call: KP3 gives a blue screen and -1, and
    // anything else gives red and 1. Later events from the same read are not examined.
    if (hwqaMode_) {
      mLastKeyCode = code;
      if (name == "KP3") {
        DisplayScreen(kBlue, kUSBKeyboardWhite, "          Keyboard Input <" + name + ">");
        return -1;
      }
      DisplayScreen(kUSBKeyboardRed, kUSBKeyboardWhite, "          WRONG INPUT <" + name + ">");
      return 1;
    }
    if (code == mLastKeyCode) continue;
    mLastKeyCode = code;
    // Backgrounds alternate between green and blue, so two different keys in a row look distinct.
    DisplayScreen(mColorToggle ? kBlue : kUSBKeyboardGreen, kUSBKeyboardWhite,
                  "          Keyboard Input <" + name + ">");
    mColorToggle = !mColorToggle;
  }
  return 0;
}

// Polls with no sleep until something fails. In QA mode the deadline starts 0.5 s ahead; a KP3 at
// 300000 moves it to 800000, and a second one at 320000 moves it to 340000.
int CUSBKeyboard::Process() {
  long deadline = Now() + kFirstKeyWait;
  bool failed = false, accepted = false;
  mProto.debug.DebugOut(kDbgLvlVerbose, "**** Starting USB Keyboard\n");
  if (StartKeyboard() != 0) {
    mProto.debug.DebugOut(kDbgLvlImportant, "## CANNOT OPEN KEYBOARD EVENT FILE\r\n");
    DisplayScreen(kUSBKeyboardRed, kUSBKeyboardWhite, kConnection);
    failed = true;
  }
  for (;;) {
    const unsigned long keys = mProto.TakePending();
    // Home or Menu always ends the test, even after a failure.
    if (keys == kTollgateHome || keys == kTollgateMenu) break;
    if (failed) {
      // Nothing more happens here; the time the operator takes passes meanwhile.
      mProto.kernel.TaskSleep(1);
      continue;
    }
    const int result = CheckKeyboard();
    if (result == 1) {
      DisplayScreen(kUSBKeyboardRed, kUSBKeyboardWhite, kConnection);
      failed = true;
    } else if (hwqaMode_ && result == -1) {
      deadline = Now() + (accepted ? kNextKeyWait : kFirstKeyWait);
      accepted = true;
      mProto.debug.DebugOut(kDbgLvlVerbose, "VALID KEY\n");
    } else if (hwqaMode_ && result == 0) {
      const long now = Now();
      mProto.debug.DebugOut(kDbgLvlVerbose, "CHECKING TIMEOUT %ld   %ld\n", now, deadline);
      if (now > deadline) {
        DisplayScreen(kUSBKeyboardRed, kUSBKeyboardWhite, "          Timed Out Waiting for Input");
        failed = true;
      }
    }
  }
  Deactivate();
  return 0;
}

void CUSBKeyboard::ClearDisplay(unsigned long color) {
  tFontSurf& s = mProto.surface;
  CUtil::MakeSolidColor(s.width, s.height, s.pitch, s.buffer, color, 0);
  mProto.Invalidate();
}

void CUSBKeyboard::DisplayLine(unsigned long color, int line, const Glib::ustring& text) {
  mProto.font.SetFontColor(color);
  int x = 0, y = line * mProto.LineHeight();
  mProto.font.DrawString(text, x, y, &mProto.surface);
  mProto.Invalidate();
}

// The Home line goes on row 14 whatever the screen size.
void CUSBKeyboard::DisplayScreen(unsigned long background, unsigned long color, const Glib::ustring& text) {
  ClearDisplay(background);
  DisplayLine(color, 2, text);
  DisplayLine(color, 14, "Press <Home> to return to PREVIOUS MENU");
}
