// PX.CMicroDownloads and PX.CConsumable: the running title's add-on packages, as the data
// library lists them, and marking a consumable used.
#pragma once
#include "PluginInterface.h"

namespace PX_CMicroDownloads {
void get(FnInfo* fn);  // the folders the settings' current player may use
}

namespace PX_CConsumable {
void Get(FnInfo* fn);      // the folders of the usable consumables
void Receive(FnInfo* fn);  // Receive(folder): that consumable is used
}  // namespace PX_CConsumable
