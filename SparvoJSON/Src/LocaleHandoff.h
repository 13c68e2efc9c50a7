// Where a locale stored in the settings goes next: the system data's cached locale.
#pragma once
#include <glibmm/ustring.h>

namespace SparvoInternal {
// Hands a locale code just set through OZM::CSystem::SetLocale to the system data.
void HandOffLocaleCode(Glib::ustring const& code);
}  // namespace SparvoInternal
