// Calls from the SDK's event thread into a script: one named method of an object with one
// number. The player's value operations are called from that thread; the player must take
// them as it takes its own thread's.
#pragma once
#include "PluginInterface.h"

// Calls object.name(number) and releases the argument value afterwards.
void CallScriptMethod(ExtensionInterface* ext, void* object, const char* name, double number);

// The object held by argument 0, or null when there is none or it holds no object.
void* ObjectArgument(FnInfo* fn);
