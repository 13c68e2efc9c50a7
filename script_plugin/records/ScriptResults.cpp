#include "records/ScriptResults.h"

#include <SparvoJSON/JsonValue.h>
#include "values/BaseValue.h"
#include "values/ScriptArgs.h"

namespace records {

Glib::ustring TextArg(FnInfo* fn, int index) { return ArgText(fn->mExtension, fn->mArgs[index]); }

// Built as a JSON array and handed over as the player's values do it everywhere else.
void StoreStringArray(FnInfo* fn, const std::vector<Glib::ustring>& texts) {
  OZM::Value array(OZM::arrayValue);
  for (const Glib::ustring& text : texts) array.append(OZM::Value(text));
  delete new ArrayValue(fn->mExtension, &fn->mResult, array, false);
}

}  // namespace records
