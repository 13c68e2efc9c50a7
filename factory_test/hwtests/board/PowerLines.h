// The power test's drawing objects, shared by the main thread, the event thread and the
// battery task, and the one lock under which each of them draws a line.
#pragma once
#include <glibmm/ustring.h>

#include <atomic>
#include <mutex>

#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/FontMPI.h"

class CGPIOUtil;

namespace powertest {

extern Plovix::Tessel::CDisplayMPI displaymgr_;
extern Plovix::Tessel::CFontMPI fontMPI_;
extern Plovix::Tessel::tFontSurf fontSurf_;
extern CGPIOUtil* gpioUtil_;  // made once, never deleted
extern std::atomic<bool> showBattery;
extern std::atomic<int> powerState_;
extern std::mutex drawLock;  // held for one line (erase, colour, text, invalidate), never across a sleep

// Marks the calling thread's drawing as live (event thread, battery task): under the lock it
// draws only while the menu is shown and the set-up is done.
struct LiveScope {
  LiveScope();
  ~LiveScope();
};

// Lines `line` and line + 1 erased to black, then the text; invalidated.
void DrawLine(Glib::ustring text, int line, unsigned long color);
// The same in red through CUtil::DispError.
void DrawError(Glib::ustring text, int line);
void EraseLines(int line);
// Text at x 0 on `line` in `color`, nothing erased; invalidated.
void DrawText(const Glib::ustring& text, int line, unsigned long color);
void Invalidate();

}  // namespace powertest
