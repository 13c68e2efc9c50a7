// Calls from the SDK's event thread into a script: one named method of an object with one
// number. The player's value operations are called from that thread; the player must take
// them as it takes its own thread's.
#pragma once
#include "Plovix/Tessel/EventMPI.h"
#include "PluginInterface.h"

// Calls object.name(number) and releases the argument value afterwards.
void CallScriptMethod(ExtensionInterface* ext, void* object, const char* name, double number);

// A listener's Notify: calls object.name(read(message)) for a message of that type and class;
// others are ignored.
template <typename Message, typename Read>
Plovix::Tessel::tEventStatus CallOnEvent(const Plovix::Tessel::IEventMessage& msg, Plovix::Tessel::tEventType type,
                                         ExtensionInterface* ext, void* object, const char* name, Read read) {
  const Message* message = msg.GetEventType() == type ? dynamic_cast<const Message*>(&msg) : nullptr;
  if (message != nullptr) CallScriptMethod(ext, object, name, static_cast<double>(read(*message)));
  return Plovix::Tessel::kEventStatusOK;
}

// The object held by argument 0, or null when there is none or it holds no object.
void* ObjectArgument(FnInfo* fn);
