// The plug-in's one export, InitPlugin: registers the player callbacks and hands the player a
// fresh record of the script classes; DestroyPlugin (reached through the record) releases it.
#include <cstddef>

#include "FlashKobi.h"
#include "PluginInterface.h"
#include "appmanager/AppManagerPlugin.h"
#include "entry/ClassTable.h"
#include "entry/PluginDebug.h"
#include "entry/PluginEntry.h"
#include "system/SystemPlugin.h"

namespace {
const char kPluginName[] = "PlovixPlugin";

void DestroyPlugin(PluginInfo* record) {
  if (record == nullptr) return;
  while (PluginClassInfo* info = record->mFirstClass) {
    delete[] info->mMethodNames;
    delete[] info->mHandlers;
    delete[] info->mMethodFlags;
    record->mFirstClass = info->mNext;
    delete info;
  }
  delete record;
}

// The three arrays hold exactly n entries, also when n is 0.
PluginClassInfo* NewDescriptor(const ClassRow& row) {
  PluginClassInfo* info = new PluginClassInfo();
  const uint32_t n = row.methodCount;
  info->mClassName = row.name;
  info->mMethodCount = n;
  info->mMethodNames = new const char*[n];
  info->mMethodFlags = new uint32_t[n];
  info->mHandlers = new PluginHandler[n];
  for (uint32_t i = 0; i < n; ++i) {
    info->mMethodNames[i] = row.methods[i].name;
    info->mMethodFlags[i] = row.methods[i].flag;
    info->mHandlers[i] = row.methods[i].handler;
  }
  info->mConstructor = row.constructor;
  info->mDestructor = row.destructor;
  info->mAppManagerMark = row.appManagerMark;
  return info;
}
}  // namespace

PluginInfo* InitPlugin(MM_Object*, ExtensionInterface*) {
  debugMPI_.DebugOut(kPluginTrace, "calling InitPlugin from PlovixPlugin\n");
  FlashKobi::RegisterNotifyOnExit(notifyOnExit, nullptr);
  FlashKobi::RegisterNotifyOnResume(notifyOnResume, nullptr);
  sys();  // the device settings, read once the plug-in is loaded

  PluginInfo* record = new PluginInfo();
  record->mName = kPluginName;
  record->mDestroyPlugin = DestroyPlugin;
  size_t count = 0;
  const ClassRow* rows = ScriptClassRows(&count);
  PluginClassInfo** link = &record->mFirstClass;
  for (size_t i = 0; i < count; ++i) {
    *link = NewDescriptor(rows[i]);
    link = &(*link)->mNext;
  }
  return record;
}
