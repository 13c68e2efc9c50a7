// The factory entry, the factory, and the library object's life and forwarding.
#include "library/SILibrary.h"

#include <new>

#include <hostif/HostIfExports.h>
#include "library/SIInterface.h"

extern "C" int getSILibraryFactoryObject(ISILibraryFactory** out) {
  if (out == nullptr) return 0;
  *out = new (std::nothrow) CSILibraryFactory;
  return *out != nullptr ? 1 : 0;
}

// A failed allocation is reported as 0 with a null library rather than handed on as success.
int CSILibraryFactory::createSILibrary(ISILibrary** out) {
  if (out == nullptr) return 0;
  *out = new (std::nothrow) CSILibrary;
  return *out != nullptr ? 1 : 0;
}

int CSILibraryFactory::release() {
  delete this;
  return 1;
}

CSILibrary::~CSILibrary() {
  delete mHub;
  mHub = nullptr;
  mClient = nullptr;
}

// A second initialize replaces the hub: the first one is released and freed, not leaked.
void CSILibrary::initialize(WMClientInterface* client) {
  if (mHub != nullptr) {
    // The old hub's client must not keep finding it once it is freed.
    WMClientInterface* oldClient = mHub->mClient;
    if (oldClient != nullptr && oldClient->GetInterface() == mHub) oldClient->AttachInterface(nullptr);
    delete mHub;
  }
  mClient = client;
  mHub = new (std::nothrow) SIInterface;
  if (mHub != nullptr && client != nullptr) {
    mHub->initialize(client);
    mHub->initSoundObject(0, 0);
  }
}

int CSILibrary::release() {
  if (mHub != nullptr) mHub->release();
  delete this;
  return 1;
}

void CSILibrary::reset() {
  if (mHub != nullptr) mHub->cleanup();
}

void CSILibrary::updateSoundInfo(int count, unsigned long* values) {
  if (mHub != nullptr) mHub->updateSoundInfo(count, values);
}

void CSILibrary::registerWithTimer(GenTimer* timer) {
  if (mHub != nullptr) mHub->registerWithTimer(timer);
}

void CSILibrary::unRegisterWithTimer(GenTimer* timer) {
  if (mHub != nullptr) mHub->unRegisterWithTimer(timer);
}

void CSILibrary::deleteAllSharedObjects() {
  if (mHub != nullptr) mHub->deletePersistentObjects();
}
