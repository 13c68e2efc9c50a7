// A script argument's text as the player hands it out (GetString), given back to the player
// (FreeString) when the holder goes, on every path out of a handler.
#pragma once
#include "PluginInterface.h"

class ScriptText {
 public:
  ScriptText(ExtensionInterface* ext, void* value) : mExt(ext) { ext->GetString(ext, value, &mText); }
  ~ScriptText() {
    if (mText != nullptr) mExt->FreeString(mExt, mText);
  }
  ScriptText(const ScriptText&) = delete;
  ScriptText& operator=(const ScriptText&) = delete;

  // Null when the player gave no text.
  const char* get() const { return mText; }

 private:
  ExtensionInterface* mExt;
  char* mText = nullptr;
};
