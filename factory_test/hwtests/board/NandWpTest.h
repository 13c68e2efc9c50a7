// CNandWpTest: writes the time to a file on the cartridge (or, on a board booted from its ATAP
// device, to the manufacturing folder) and reads it back, mounting the cartridge with the
// program's "SetupNANDCartridge.sh" unless the program itself runs from the cartridge.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/DebugMPI.h"

// True when the NOR flash region of "/proc/iomem" starts at 84000000. The shell query runs once,
// at the first call, and every later call gives the same value.
bool ATAP();

class CNandWpTest {
 public:
  explicit CNandWpTest(void* displayHandle);

  // 0 pass, 1 fail (the reason is traced).
  int TestWpSignal();
  // 0, or 1 with `reason` set.
  int WriteCartFile(const Glib::ustring& text, Glib::ustring& reason);
  int ReadCartFile(Glib::ustring& text, Glib::ustring& reason);

 private:
  Plovix::Tessel::CDebugMPI mDebug;
};
