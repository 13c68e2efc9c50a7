// The program's body. The dispatcher and its menu join here; until then the program only
// finds its folder.
#include "app/TollgateMain.h"

#include "Plovix/Tessel/DebugMPI.h"
#include "globals/Globals.h"

int TollgateMain(int argc, char** argv) {
  Plovix::Tessel::CDebugMPI debug(0x400);
  debug.SetDebugLevel(Plovix::Tessel::kDbgLvlVerbose);
  const char* argv0 = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "main ... Tollgate ... \n");
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "    PATH %s\n", argv0);
  SetAppPathFromArgv0(argv0);
  debug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "    DIR Part %s\n", gAppPath != nullptr ? gAppPath : "");
  return 0;
}
