// Shared-object storage entries: checks, then a queued request that the next tick serves.
#include <new>

#include "library/SIInterface.h"
#include "storage/PersistentStorage.h"
#include "storage/PersistentStorageHandler.h"
#include "storage/PersistentStorageRequest.h"

namespace {
// The handler of the movie's player when shared objects are allowed there; else null.
PersistentStorageHandler* HandlerFor(MM_Object* movie) {
  // Returns null both when the client is missing and when its player disallows shared objects.
  // Each storage entry then fails with 0 in either case.
  WMClientInterface* client = SIInterface::ClientOf(movie);
  if (client == nullptr || client->SharedObjectsAllowed() == 0) return nullptr;
  SIInterface* hub = client->GetInterface();
  return hub != nullptr ? hub->getPersistentStorageHandler() : nullptr;
}

// Takes ownership of the request. A null request (failed allocation) is refused. An invalid one is
// deleted here. A valid one passes to the handler's queue.
bool Queue(PersistentStorageHandler* handler, PersistentStorageRequest* request) {
  if (request == nullptr) return false;
  if (!request->Valid()) {
    delete request;
    return false;
  }
  handler->AddPersistentStorageRequest(request);
  return true;
}
}  // namespace

short SIInterface::SI_SetPersistentData(MM_Object* movie, const char* nameSpace, const char* name,
                                        const unsigned char* data, unsigned long size, unsigned long id) {
  // The public entry always asks for the quota check by passing 1.
  return SetPersistentData(movie, nameSpace, name, data, size, id, 1);
}

// A namespace or name that could reach outside the store is refused like a missing one.
short SIInterface::SetPersistentData(MM_Object* movie, const char* nameSpace, const char* name,
                                     const unsigned char* data, unsigned long size, unsigned long id, int quotaCheck) {
  // The location is checked before any handler lookup, so a refused name never reaches the
  // handler.
  if (movie == nullptr || !PersistentStorage::IsSafeLocation(nameSpace, name)) return 0;
  PersistentStorageHandler* handler = HandlerFor(movie);
  if (handler == nullptr) return 0;
  PersistentStorageRequest* request = new (std::nothrow) PersistentStorageRequest(
      PersistentStorageRequest::kSetData, id, nameSpace, name, data, nullptr, data != nullptr ? size : 0);
  // Only a quotaCheck of 0 clears the request's check. Any other value leaves the request as
  // constructed.
  if (request != nullptr && quotaCheck == 0) request->mQuotaCheck = 0;
  // A result of 1 means only that the request is queued. The write itself happens when the handler
  // serves it.
  if (!Queue(handler, request)) return 0;
  Trace(movie, "SetPersistentData\r\n");
  return 1;
}

short SIInterface::SI_GetPersistentDataSize(MM_Object* movie, const char* nameSpace, const char* name,
                                            unsigned long id) {
  // Null strings are refused here, before the handler lookup and the location check that follow.
  if (movie == nullptr || nameSpace == nullptr || name == nullptr) return 0;
  Trace(movie, "SI_GetPersistentDataSize\r\n");
  PersistentStorageHandler* handler = HandlerFor(movie);
  // Here the location is checked after the handler lookup, unlike in the set and get entries.
  if (handler == nullptr || !PersistentStorage::IsSafeLocation(nameSpace, name)) return 0;
  if (!Queue(handler, new (std::nothrow) PersistentStorageRequest(PersistentStorageRequest::kGetSize, id, nameSpace,
                                                                  name, nullptr, nullptr, 0))) {
    return 0;
  }
  Trace(movie, "SI_GetPersistentDataSize\r\n");
  return 1;
}

short SIInterface::SI_GetPersistentData(MM_Object* movie, const char* nameSpace, const char* name,
                                        unsigned char* buffer, unsigned long size, unsigned long id) {
  if (movie == nullptr || !PersistentStorage::IsSafeLocation(nameSpace, name)) return 0;
  // A buffer is required only for a nonzero size. A null buffer with size 0 still queues a read.
  if (buffer == nullptr && size > 0) return 0;
  PersistentStorageHandler* handler = HandlerFor(movie);
  if (handler == nullptr) return 0;
  // Success means the read is queued, not that any data has arrived yet.
  if (!Queue(handler, new (std::nothrow) PersistentStorageRequest(PersistentStorageRequest::kGetData, id, nameSpace,
                                                                  name, nullptr, buffer, size))) {
    return 0;
  }
  Trace(movie, "SI_GetPersistentData\r\n");
  return 1;
}

short SIInterface::SI_GetMaxPersistentStorage(MM_Object* movie, const char*, unsigned long* out) {
  WMClientInterface* client = ClientOf(movie);
  if (client == nullptr) return 0;
  // Both limits start at 0. With shared objects off, the reported maximum is therefore 0 while the
  // call still reports 1.
  unsigned long limits[2] = {0, 0};
  if (client->SharedObjectsAllowed() != 0) client->GetStorageLimits(&limits[0], &limits[1]);
  // Only the second of the two limits is reported, and out may be null.
  if (out != nullptr) *out = limits[1];
  Trace(movie, "SI_GetMaxPersistentStorage\r\n");
  return 1;
}

void SIInterface::SI_CancelSharedObjectRequest(MM_Object* movie, unsigned long id) {
  WMClientInterface* client = ClientOf(movie);
  SIInterface* hub = client != nullptr ? client->GetInterface() : nullptr;
  if (hub == nullptr) return;
  // Cancelling uses the hub's mStorageHandler directly rather than HandlerFor. It therefore
  // proceeds even when shared objects are not allowed.
  if (hub->mStorageHandler != nullptr) hub->mStorageHandler->CancelPersistentStorageRequest(id);
  Trace(movie, "SI_CancelSharedObjectRequest\r\n");
}
