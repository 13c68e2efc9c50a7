// The hub's life: creation of the working objects, timer registration, reset and release.
#include "library/SIInterface.h"

#include <new>

#include <hostif/HostIfExports.h>
#include "image/ImageDecoder.h"
#include "socket/SocketHandler.h"
#include "sound/SoundObject.h"
#include "storage/PersistentStorageHandler.h"
#include "stream/StreamObject.h"
#include "text/FontFreeType.h"
#include "util/GenTimer.h"
#include "util/HostOutput.h"

// Live-hub count for the whole process. Each constructor adds one and calls FontFreeType::Init,
// and each destructor takes one off. Only the destructor that brings the count to 0 calls
// FontFreeType::Clear, so the font state stays while any hub exists.
int gNumberSIInterface = 0;

SIInterface::SIInterface() {
  ++gNumberSIInterface;
  HostOutput("SIInterface::SIInterface()\n");
  FontFreeType::Init();
}

SIInterface::~SIInterface() {
  HostOutput("SIInterface::~SIInterface()\n");
  // release sets every pointer it frees to null, and mTimer too. So a hub already released by
  // CSILibrary::release passes through here a second time with nothing to free or unregister.
  release();
  if (--gNumberSIInterface == 0) FontFreeType::Clear();
}

void SIInterface::initialize(WMClientInterface* client) {
  // A null client leaves the hub as it was: no object is made and nothing is attached.
  if (client == nullptr) return;
  mClient = client;
  // Each allocation may fail and leave its member null; later calls that check for null then skip
  // that object.
  mSocketHandler = new (std::nothrow) SocketHandler(client);
  mImageDecoder = new (std::nothrow) ImageDecoder(client);
  mStreamObject = new (std::nothrow) StreamObject(client);
  // A fresh hub has no storage handler, so this runs only when initialize is called again on a hub
  // that already made one.
  if (mStorageHandler != nullptr) mStorageHandler->cleanup();
  // Attaching lets FromMovie find this hub from any movie whose mClient is this client.
  client->AttachInterface(this);
}

void SIInterface::initSoundObject(int rateCode, int channelCode) {
  // Replaces any earlier sound object. The new one is built with mClient, so before initialize it
  // gets a null client.
  delete mSoundObject;
  mSoundObject = new (std::nothrow) SoundObject(mClient);
  if (mSoundObject != nullptr) mSoundObject->Initialize(mClient, rateCode, channelCode);
}

PersistentStorageHandler* SIInterface::getPersistentStorageHandler() {
  // Made on the first request. When the allocation fails, null is returned and the next call tries
  // again.
  if (mStorageHandler == nullptr) mStorageHandler = new (std::nothrow) PersistentStorageHandler(mClient);
  return mStorageHandler;
}

// Appended in this order, the storage handler put at the head: it ticks first, then whatever
// the player registered before, then streams, sockets, images and sound.
void SIInterface::registerWithTimer(GenTimer* timer) {
  if (timer == nullptr) return;
  // Registered with another list before: leave it, so no list keeps our objects.
  if (mTimer != nullptr && mTimer != timer) unRegisterWithTimer(mTimer);
  timer->AddTimer(mStreamObject, 1);
  timer->AddTimer(mSocketHandler, 1);
  timer->AddTimer(mImageDecoder, 1);
  timer->AddTimer(mSoundObject, 1);
  // getPersistentStorageHandler makes the handler here if none exists yet, so a registered hub has
  // one unless the allocation failed.
  timer->AddTimer(getPersistentStorageHandler(), 2);
  mTimer = timer;
}

void SIInterface::unRegisterWithTimer(GenTimer* timer) {
  // The storage handler is removed only if it exists; unlike registration, this never creates it.
  if (timer == nullptr) return;
  timer->RemoveTimer(mStreamObject);
  timer->RemoveTimer(mSocketHandler);
  timer->RemoveTimer(mImageDecoder);
  timer->RemoveTimer(mSoundObject);
  if (mStorageHandler != nullptr) timer->RemoveTimer(mStorageHandler);
  // mTimer is cleared only when the list named is the recorded one; removing from another list
  // leaves the record in place.
  if (timer == mTimer) mTimer = nullptr;
}

void SIInterface::cleanup() {
  // Unlike release, cleanup keeps every object alive. The storage handler's pending requests are
  // handled before its reset, the same order release follows before deleting it.
  if (mStreamObject != nullptr) mStreamObject->Cleanup();
  if (mStorageHandler != nullptr) {
    mStorageHandler->HandlePersistentStorageRequests(true);
    mStorageHandler->reset();
  }
}

// Objects still in the player's timer list are taken out first: the list would otherwise
// hold freed clients and tick them.
void SIInterface::release() {
  if (mTimer != nullptr) unRegisterWithTimer(mTimer);
  delete mSoundObject;
  mSoundObject = nullptr;
  delete mSocketHandler;
  mSocketHandler = nullptr;
  delete mImageDecoder;
  mImageDecoder = nullptr;
  delete mStreamObject;
  mStreamObject = nullptr;
  if (mStorageHandler != nullptr) {
    mStorageHandler->HandlePersistentStorageRequests(true);
    delete mStorageHandler;
    mStorageHandler = nullptr;
  }
}

void SIInterface::deletePersistentObjects() {
  // Goes through getPersistentStorageHandler, so a hub with no handler yet makes one just to run
  // DeleteAllSharedObjects.
  PersistentStorageHandler* handler = getPersistentStorageHandler();
  if (handler != nullptr) handler->DeleteAllSharedObjects();
}

void SIInterface::updateSoundInfo(int count, unsigned long* values) {
  if (mSoundObject != nullptr) mSoundObject->UpdateSoundInfo(count, values);
}

SIInterface* SIInterface::FromMovie(MM_Object* movie) {
  // Two steps: movie to client through mClient, then client to hub through GetInterface. A null at
  // either step gives null.
  WMClientInterface* client = ClientOf(movie);
  return client != nullptr ? client->GetInterface() : nullptr;
}

WMClientInterface* SIInterface::ClientOf(MM_Object* movie) { return movie != nullptr ? movie->mClient : nullptr; }

void SIInterface::Trace(MM_Object* movie, const char* text) {
  WMClientInterface* client = ClientOf(movie);
  if (client != nullptr) client->Trace(text);
}

void SIInterface::Deliver(MM_Object* movie, FI_ReturnString* sink, const char* text) {
  if (sink == nullptr || text == nullptr) return;
  WMClientInterface* client = ClientOf(movie);
  // A movie with no client takes the 8-bit path. When the sink has no SetFromCString either, the
  // text is dropped.
  if (client != nullptr && client->GetStringEncoding() == kFI_EncodingUTF16) {
    SI_ConvertCStringToUTF16String(movie, text, sink);
  } else if (sink->SetFromCString != nullptr) {
    sink->SetFromCString(sink, text);
  }
}
