// PX.JSON: scripts load JSON files into script objects and arrays and save them back.
#pragma once
#include "PluginInterface.h"

class PX_JSON {
 public:
  static void load(FnInfo* fn);  // load(path)
  static void save(FnInfo* fn);  // save(path, value)
};
