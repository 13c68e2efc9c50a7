// Reading a call's arguments through the player.
#include "values/ScriptArgs.h"

#include "values/ScriptText.h"

Glib::ustring ArgText(ExtensionInterface* ext, void* value) {
  const ScriptText text(ext, value);
  return text.get() != nullptr ? text.get() : "";
}
