// Test support for whole-program runs on the virtual clock: the program laid out on a board,
// the program run as the device starts it, chords of keys as a hand presses them, and how often
// a text was drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DeviceRootEnvironment.h"
#include "FactoryTestSupport.h"
#include "Plovix/Tessel/Host/ButtonsControl.h"
#include "Plovix/Tessel/Host/EventsControl.h"
#include "Plovix/Tessel/Host/FontControl.h"
#include "app/TollgateMain.h"
#include "pxos/host/CommandControl.h"

namespace factorytest {

// The program's folder with a B3 board's configuration (plus `config` lines) and a version, on a
// unit in manufacturing mode booted from NAND, with or without the BMA222. The board queries
// are answered here, whatever an earlier test left in the device root.
inline void LayWholeProgram(const std::string& config = "", bool bma222 = false) {
  using pxos::commands::ExitStatus;
  LayProgram();
  pxtest::WriteFile("/PX/Base/Tollgate/rsrc/TollgateConfig.txt", "_BoardRevLevel=\"B3\";\n" + config);
  pxtest::WriteFile("/PX/Base/Tollgate/meta.inf", "Version=\"1.2.345\"\n");
  pxos::commands::InstallFake(" dmesg | grep BMA222",
                              [bma222](const std::string&) { return bma222 ? 0 : ExitStatus(1); });
  pxos::commands::InstallFake("ls -al /usr/bin/mfgmode.sh | cut -d ' ' -f1 | grep -c x",
                              [](const std::string&) { return 0; });
  pxos::commands::InstallFake("cat /proc/cmdline | grep -c mmcblk", [](const std::string&) { return ExitStatus(1); });
}

// Runs the program as the device starts it; its exit code.
inline int RunProgram() {
  char argv0[] = "/PX/Base/Tollgate/Tollgate";
  char* argv[] = {argv0, nullptr};
  return TollgateMain(1, argv);
}

// Keys pressed one after the other (3 ms apart, as a hand does it: the menu loop acts on the
// combination it saw and drops what came in meanwhile), held, then all released 5 ms later.
inline void Chord(std::vector<unsigned long> keys, uint64_t at) {
  namespace Host = Plovix::Tessel::Host;
  unsigned long held = 0;
  for (unsigned long k : keys) {
    held |= k;
    Host::InjectButton(held, k, Host::AtMSecs(at));
    at += 3;
  }
  Host::InjectButton(0, held, Host::AtMSecs(at + 5));
}

inline int Drawn(const std::string& text) {
  int n = 0;
  for (const auto& d : Plovix::Tessel::Host::FontDraws()) n += d.text == text;
  return n;
}

}  // namespace factorytest
