// PX.OS.system. The command runs through pxos::System: system() on the device; recorded and
// answered by a test's fake on the host, where nothing is ever executed.
#include "os/PX_OS.h"

#include "entry/PluginDebug.h"
#include "pxos/CommandRunner.h"
#include "values/ScriptText.h"

void PX_OS_system(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  if (fn->mArgCount < 1) {
    ext->SetInt(ext, fn->mResult, -1);
    return;
  }
  ScriptText command(ext, fn->mArgs[0]);
  // system(NULL) only asks whether a shell exists: never a command the script meant.
  const int status = command.get() != nullptr ? pxos::System(command.get()) : -1;
  ext->SetInt(ext, fn->mResult, status);
  debugMPI_.DebugOut(kPluginTrace, "PX.OS.system( \"%s\" ): %d\n", command.get() != nullptr ? command.get() : "",
                     status);
}
