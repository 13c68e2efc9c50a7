// Locale hand-off from the settings to the system data.
#include "LocaleHandoff.h"

#include "SystemData.h"

namespace SparvoInternal {

// The system data's cached locale and language packs follow every locale set in the settings.
void HandOffLocaleCode(Glib::ustring const& code) { CSystemData::Instance()->SetLocaleCode(code); }

}  // namespace SparvoInternal
