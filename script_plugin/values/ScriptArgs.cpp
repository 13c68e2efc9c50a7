// Reading a call's arguments through the player.
#include "values/ScriptArgs.h"

Glib::ustring ArgText(ExtensionInterface* ext, void* value) {
  char* text = nullptr;
  ext->GetString(ext, value, &text);
  Glib::ustring out = text != nullptr ? text : "";
  ext->FreeString(ext, text);
  return out;
}
