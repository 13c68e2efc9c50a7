// Locale hand-off from the settings to the system data.
#include "LocaleHandoff.h"

namespace SparvoInternal {

// Nothing to update yet: the system data object does not exist in this library so far.
// Once it does, this becomes CSystemData::Instance()->SetLocaleCode(code).
void HandOffLocaleCode(Glib::ustring const& code) { (void)code; }

}  // namespace SparvoInternal
