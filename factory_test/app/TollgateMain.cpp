// The program's body: the dispatcher's set-up, its menu loop and the end.
#include "app/TollgateMain.h"

#include "Plovix/Tessel/DebugMPI.h"
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/EventMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/PowerMPI.h"
#include "dispatcher/Tollgate.h"
#include "globals/Globals.h"
#include "pxos/CommandRunner.h"

using namespace Plovix::Tessel;

int TollgateMain(int argc, char** argv) {
  CPowerMPI power;
  CKernelMPI kernel;
  CDebugMPI debug(0x400);
  debug.SetDebugLevel(kDbgLvlVerbose);
  const char* argv0 = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  debug.DebugOut(kDbgLvlVerbose, "main ... Tollgate ... \n");
  debug.DebugOut(kDbgLvlVerbose, "    PATH %s\n", argv0);
  SetAppPathFromArgv0(argv0);
  debug.DebugOut(kDbgLvlVerbose, "    DIR Part %s\n", gAppPath != nullptr ? gAppPath : "");
  CEventMPI events;
  CDisplayMPI display;
  pxos::System("fbctrl /dev/fb1 set blank 1");
  debug.DebugOut(kDbgLvlVerbose, "Instantiating Tollgate ... \n");
  CTollgate* tollgate = new CTollgate;
  const int status = tollgate->Init();
  debug.DebugOut(kDbgLvlVerbose, "EXITING INIT. stat=%d\n", status);
  if (status == 0) {
    tollgate->Activate();
    tollgate->ClearDisplay();
    tollgate->Deactivate();
  }
  // On the device the process ends here with the dispatcher; a test that runs the program
  // again in its process needs the listener and layer gone.
  delete tollgate;
  return 0;
}
