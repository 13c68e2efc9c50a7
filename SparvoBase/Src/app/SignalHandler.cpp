// The fatal-signal handler: while powering off it ends the process at once with 0; otherwise
// it tidies up (video request, core dumps after a pulled cartridge, the save-data sentinel,
// the GL display) and lets the signal end the process as it would have.
#include <EGL/egl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

#include <SparvoBase/AppManager.h>
#include "Plovix/Tessel/CartridgeMPI.h"
#include "Plovix/Tessel/Platform.h"
#include "internal/AppProcessState.h"
#include "pxos/FileSystem.h"

using namespace Plovix::Tessel;

void SignalHandler(int signal) {
  CDebugMPI debug(5);
  CCartridgeMPI cartridge;
  debug.DebugOut(kDbgLvlCritical, "AppManager caught signal %d !\n", signal);
  if (appstate::gShuttingDown != 0 || GetCurrentPowerState() == 4) {
    RequestVideo(true);
    _exit(0);
  }
  RequestVideo(false);
  if (appstate::gCartTitleRunning != 0) {
    usleep(100000);
    if (cartridge.GetCartridgeState() > 3) {
      debug.DebugOut(kDbgLvlCritical, "Cart is removed, disable coredump !\n");
      prctl(PR_SET_DUMPABLE, 0);
    } else {
      debug.DebugOut(kDbgLvlCritical, "Cart is not removed !\n");
    }
  }
  struct stat st;
  if (appstate::gCartPulled != 0 && appstate::gSentinelPath[0] != '\0' &&
      pxos::Stat(appstate::gSentinelPath, &st) == 0) {
    pxos::Unlink(appstate::gSentinelPath);
  }
  eglTerminate(eglGetCurrentDisplay());
  SetTempRestartPlayerID(static_cast<tPlayerID>(appstate::gRestartSlot), true);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void InstallSignalHandler() {
  for (int s : {SIGSEGV, SIGABRT, SIGINT, SIGILL, SIGFPE, SIGBUS, SIGTERM}) std::signal(s, SignalHandler);
}
