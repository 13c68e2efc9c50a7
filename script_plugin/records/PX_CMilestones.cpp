// PX.CMilestones. Player arguments are read over -1, so a value the player cannot convert
// asks for no slot and is refused by the milestones object.
#include "records/PX_CMilestones.h"

#include <glibmm/ustring.h>
#include <vector>

#include <SparvoJSON/Milestones.h>
#include "entry/PluginDebug.h"
#include "records/ScriptResults.h"
#include "values/ScriptText.h"

namespace {
const int kMilestonesArrayLeadingProperties = 3;  // the player lists these ahead of an array's elements

// The -1 fallback is what a value the player cannot convert turns into, and the milestones object
// refuses that slot.
tPlayerID PlayerArg(FnInfo* fn) { return static_cast<tPlayerID>(records::IntArg(fn, 0, -1)); }

// The string elements of a script array; others are traced and skipped.
std::vector<Glib::ustring> StringElements(ExtensionInterface* ext, void* array) {
  std::vector<Glib::ustring> names;
  void* value = nullptr;
  // One scratch value is reused for every property read below and released once at the end.
  ext->NewValue(ext, &value, 0);
  // Without a scratch value no element can be read, so the names come back empty and GetMatch
  // stores an empty array.
  if (value == nullptr) return names;
  int count = 0;
  ext->GetPropertyCount(ext, array, &count);
  // Starts after the leading properties: with a count of 5, the elements sit at 3 and 4 and are
  // traced as 0 and 1.
  for (int i = kMilestonesArrayLeadingProperties; i < count; ++i) {
    const char* property = nullptr;
    ext->GetPropertyAt(ext, array, i, value, &property);
    // Starts at -1 so the trace has a value to show for an element whose type is never reported.
    int type = -1;
    ext->GetType(ext, value, &type);
    if (type == kExtTypeString) {
      ScriptText text(ext, value);
      names.push_back(text.get() != nullptr ? text.get() : "");
    } else {
      debugMPI_.DebugOut(kPluginInfo, "PX_CMilestones::GetMatch() Ignoring non-string at %d, PropName=%s, type=%d\n",
                         i - kMilestonesArrayLeadingProperties, property != nullptr ? property : "", type);
    }
  }
  // Released only after the loop, since every iteration reads into the same value.
  ext->ReleaseValue(ext, value);
  return names;
}
}  // namespace

void PX_CMilestones::Add(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "MilestonesPlugin::Add\n");
  if (fn->mArgCount < 1) {
    debugMPI_.DebugOut(kPluginError, "nothing passed as milestoneID, ignore\n");
    // Without a name the answer is false and the milestones object is never asked.
    return records::StoreBool(fn, false);
  }
  records::StoreBool(fn, CMilestones::Instance()->Add(records::TextArg(fn, 0)));
}

void PX_CMilestones::Remove(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "MilestonesPlugin::Remove\n");
  CMilestones* milestones = CMilestones::Instance();
  // Without an argument the overload that takes no name is called.
  records::StoreBool(fn, fn->mArgCount >= 1 ? milestones->Remove(records::TextArg(fn, 0)) : milestones->Remove());
}

void PX_CMilestones::ClearAll(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMilestones::ClearAll()\n");
  CMilestones* milestones = CMilestones::Instance();
  // A player argument is read through PlayerArg, so a value that cannot be converted asks for slot
  // -1.
  records::StoreBool(fn, fn->mArgCount >= 1 ? milestones->ClearAll(PlayerArg(fn)) : milestones->ClearAll());
}

void PX_CMilestones::Get(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMilestones::Get()\n");
  CMilestones* milestones = CMilestones::Instance();
  records::StoreStringArray(fn, fn->mArgCount >= 1 ? milestones->Get(PlayerArg(fn)) : milestones->Get());
}

void PX_CMilestones::GetMatch(FnInfo* fn) {
  debugMPI_.DebugOut(kPluginTrace, "PX_CMilestones::GetMatch()\n");
  ExtensionInterface* ext = fn->mExtension;
  std::vector<Glib::ustring> names;
  void* array = nullptr;
  // Array stays null when there is no argument or GetObject yields nothing, so names stays empty.
  if (fn->mArgCount >= 1) ext->GetObject(ext, fn->mArgs[0], &array);
  if (array != nullptr) names = StringElements(ext, array);
  // An empty list, whether from no array or from no string elements, is stored as it is without
  // asking the milestones object.
  records::StoreStringArray(fn, names.empty() ? names : CMilestones::Instance()->GetMatch(names));
}
