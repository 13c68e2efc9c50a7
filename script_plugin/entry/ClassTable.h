// The registration table of the plug-in's script classes: one row per class in registration
// order, one row per method in array order. InitPlugin builds the player's record from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "PluginInterface.h"

struct MethodRow {
  const char* name;
  uint32_t flag;  // kPluginClassFunction or kPluginInstanceMethod
  PluginHandler handler;
};

struct ClassRow {
  const char* name;
  const MethodRow* methods;
  uint32_t methodCount;
  PluginHandler constructor;  // null for a class without one (and its destructor)
  PluginHandler destructor;
  uintptr_t appManagerMark;
};

// The rows and their count (57).
const ClassRow* ScriptClassRows(size_t* count);
