/*
 * Handlers that log a trace and then ask the data library's classes for folder lists, storing them
 * as string arrays, or pass it a folder to receive.
 */
#include "content/PX_CMicroDownloads.h"

#include <SparvoJSON/Catalogues.h>
#include <SparvoJSON/System.h>
#include "entry/PluginDebug.h"
#include "records/ScriptResults.h"

void PX_CMicroDownloads::get(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMicroDownloads::get()\n");
  OZM::CMicroDownloads downloads;
  // The player comes from a fresh CSystem here, not from CSystemData.
  OZM::CSystem settings;
  records::StoreStringArray(fn, downloads.get(settings.GetCurrentPlayerID()));
}

void PX_CConsumable::Get(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "ConsumablePlugin::Get()\n");
  records::StoreStringArray(fn, OZM::CConsumable::Get());
}

// Stores no result, with or without a folder.
void PX_CConsumable::Receive(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "ConsumablePlugin::Recieve()\n");
  // With no argument it logs an error and never calls Receive.
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginError, "nothing passed as path, ignore\n");
    return;
  }
  OZM::CConsumable::Receive(records::TextArg(fn, 0));
}
