// PX.CMilestones: class functions over the process-wide milestones of the player slots.
#pragma once
#include "PluginInterface.h"

namespace PX_CMilestones {
void Add(FnInfo* fn);       // Add(name)
void Remove(FnInfo* fn);    // Remove([name]): one milestone, or the player's whole file
void Get(FnInfo* fn);       // Get([player])
void GetMatch(FnInfo* fn);  // GetMatch(array of names)
void ClearAll(FnInfo* fn);  // ClearAll([player])
}  // namespace PX_CMilestones
