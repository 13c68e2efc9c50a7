// PX.Cartridge over the SDK's cartridge service; the queue lives as long as the library and
// is only registered and unregistered.
#include "sensors/CartridgePlugin.h"

#include <vector>

using namespace Plovix::Tessel;

CCartridgeEventQueue gCartridgeEventQueue;

void getCartridgeState(FnInfo* fn) {
  fn->mExtension->SetInt(fn->mExtension, fn->mResult, static_cast<int>(GetCartridgeState()));
}

void startCartridgeListener(FnInfo*) {
  gCartridgeEventQueue.GetQueue();  // what came before the start is dropped
  CEventMPI().RegisterEventListener(&gCartridgeEventQueue, 0);
}

// The array is built from its elements as constructor arguments; the player copies them, so
// they are released once it stands.
void getCartridgeEventQueue(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  const std::vector<uint32_t> entries = gCartridgeEventQueue.GetQueue();
  std::vector<void*> elements(entries.size(), nullptr);
  for (size_t i = 0; i < entries.size(); ++i) {
    ext->NewValue(ext, &elements[i], 0);
    ext->SetInt(ext, elements[i], static_cast<int>(entries[i]));
  }
  CallRecord call{"Array", elements.data(), static_cast<int32_t>(elements.size()), 0};
  void* array = nullptr;
  ext->ConstructObject(ext, &call, &array);
  ext->SetObject(ext, fn->mResult, array);
  ext->ReleaseObject(ext, array);
  for (void* element : elements) ext->ReleaseValue(ext, element);
}

void stopCartridgeListener(FnInfo*) { CEventMPI().UnregisterEventListener(&gCartridgeEventQueue); }
