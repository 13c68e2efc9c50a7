// Serving the queued shared-object requests in the player's ticks.
#include "storage/PersistentStorageHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "SIPlayerDataAccess.h"
#include "pxos/FileSystem.h"
#include "storage/FileOperations.h"
#include "storage/PersistentStorage.h"
#include "storage/PersistentStorageRequest.h"

PersistentStorageHandler::PersistentStorageHandler(WMClientInterface* client) : mClient(client) {}

// Deletes the queue and the store it owns.
PersistentStorageHandler::~PersistentStorageHandler() {
  delete mQueue;
  delete mStore;
}

// mBusy keeps a tick from serving the queue while it is already being served.
void PersistentStorageHandler::TimerTick(unsigned long) {
  if (!mBusy && mQueue != nullptr && mQueue->Count() > 0) HandlePersistentStorageRequests(0);
}

void PersistentStorageHandler::AddPersistentStorageRequest(PersistentStorageRequest* request) {
  if (mQueue == nullptr) mQueue = new DblLnkList;
  mQueue->PushBack(request);
}

void PersistentStorageHandler::CancelPersistentStorageRequest(unsigned long id) {
  if (mQueue == nullptr) return;
  // Only the first match goes; the walk ends right after the Delete, so the deleted node is never
  // used to step on.
  for (DblLnkNode* node = mQueue->Count() > 0 ? mQueue->Begin() : nullptr; node != nullptr;
       node = mQueue->GetNextNode(node)) {
    if (static_cast<PersistentStorageRequest*>(node)->mId == id) {
      mQueue->Delete(node);
      return;
    }
  }
}

// The client's storage limits; the second number is the namespace quota in bytes.
void PersistentStorageHandler::Limits(unsigned long* first, unsigned long* quota) {
  *first = 0;
  *quota = 0;
  // Both limits stay 0 when there is no client.
  if (mClient != nullptr) mClient->GetStorageLimits(first, quota);
}

PersistentStorage* PersistentStorageHandler::GetPersistentStorage() {
  // Built on first use with the client's limits. cleanup drops it, so the next call builds it
  // again and works out the root anew.
  if (mStore == nullptr) {
    unsigned long first;
    unsigned long quota;
    Limits(&first, &quota);
    mStore = new PersistentStorage(first, quota);
  }
  return mStore;
}

void PersistentStorageHandler::HandlePersistentStorageRequests(int shuttingDown) {
  mBusy = true;
  while (mQueue != nullptr && mQueue->Count() > 0) {
    PersistentStorageRequest* request = static_cast<PersistentStorageRequest*>(mQueue->Begin());
    // Each request leaves the queue before it is served, so a cancel during serving can't reach
    // it, and requests added meanwhile are served in the same pass.
    mQueue->Remove(request);
    Handle(*request, shuttingDown != 0);
    delete request;
  }
  mBusy = false;
}

void PersistentStorageHandler::cleanup() {
  delete mStore;
  mStore = nullptr;
}

// The running total goes with the files; it is read again (as 0) at the next change.
void PersistentStorageHandler::DeleteAllSharedObjects() {
  PersistentStorage* store = GetPersistentStorage();
  // Empties the root but keeps the folder; ForgetTotal makes the next use read the total file
  // again.
  FileOperations::RemoveDir(store->mRoot);
  store->ForgetTotal();
}

void PersistentStorageHandler::Answer(unsigned long id, unsigned long size, int code) {
  SI_PlayerObject* player = mClient != nullptr ? mClient->GetPlayer() : nullptr;
  // With no player, callback table or Result callback, the answer is dropped.
  if (player == nullptr || player->mCallbackTables == nullptr) return;
  const SI_DataAccessCallbacks* callbacks =
      static_cast<const SI_DataAccessCallbacks*>(player->mCallbackTables[kSICallbacksDataAccess]);
  if (callbacks != nullptr && callbacks->Result != nullptr) callbacks->Result(player, id, size, code);
}

void PersistentStorageHandler::Handle(PersistentStorageRequest& request, bool shuttingDown) {
  // Every request is pointed at the one shared store before it is served.
  request.mStore = GetPersistentStorage();
  switch (request.mKind) {
    case PersistentStorageRequest::kGetSize:
      if (!shuttingDown) GetSize(request);
      break;
    case PersistentStorageRequest::kGetData:
      if (!shuttingDown) GetData(request);
      break;
    case PersistentStorageRequest::kSetData: {
      const int code = SetData(request);
      if (!shuttingDown) Answer(request.mId, 0, code);
      break;
    }
    // A kind outside the three gets no answer.
    default: break;
  }
}

void PersistentStorageHandler::GetSize(PersistentStorageRequest& request) {
  // GetNode also makes the namespace folder, so asking a size creates it; a missing blob answers
  // size 0 as known.
  PersistentStorageNode* node = mStore->GetNode(request.mNameSpace, request.mName);
  unsigned long size = 0;
  const bool known = node != nullptr && mStore->BlobSize(request.mNameSpace, request.mName, &size);
  delete node;
  if (known) {
    Answer(request.mId, size, kSIPersistentSizeKnown);
  } else {
    Answer(request.mId, 0, kSIPersistentSizeFailed);
  }
}

// The read is bounded by the player's buffer; a blob that changed size or can't be read is a
// failed read, never an answer with stale or partial data.
void PersistentStorageHandler::GetData(PersistentStorageRequest& request) {
  PersistentStorageNode* node = mStore->GetNode(request.mNameSpace, request.mName);
  unsigned long size = 0;
  const bool known = node != nullptr && mStore->BlobSize(request.mNameSpace, request.mName, &size);
  delete node;
  if (!known) return Answer(request.mId, 0, kSIPersistentReadFailed);
  // A buffer of another size gets the blob's size with the data code and nothing copied; a 10-byte
  // buffer for a 12-byte blob answers 12.
  if (request.mSize != size) return Answer(request.mId, size, kSIPersistentData);
  std::string path;
  mStore->PathOf(request.mNameSpace, request.mName, &path);
  // Only a regular file is a blob: anything else at the name by now fails the read at once
  // (a FIFO would block the tick).
  struct stat st;
  const int fd = pxos::OpenRegular(path.c_str(), &st);
  if (fd < 0) {
    // Nothing stored under that name reads as empty.
    return Answer(request.mId, 0, errno == ENOENT ? kSIPersistentData : kSIPersistentReadFailed);
  }
  // The size of the opened file must still match the size BlobSize gave, so a blob changed in
  // between fails the read.
  bool ok = static_cast<uint64_t>(st.st_size) == size;
  unsigned long done = 0;
  // Reads loop past EINTR and short reads; end of file before size bytes fails the read.
  while (ok && done < size) {
    const ssize_t n = read(fd, request.mReadBuffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<unsigned long>(n);
  }
  close(fd);
  Answer(request.mId, size, ok ? kSIPersistentData : kSIPersistentReadFailed);
}

int PersistentStorageHandler::SetData(PersistentStorageRequest& request) {
  // The node only checks that the namespace folder exists or could be made.
  PersistentStorageNode* node = mStore->GetNode(request.mNameSpace, request.mName);
  if (node == nullptr) return kSIPersistentWriteFailed;
  delete node;
  const char* ns = request.mNameSpace;
  const char* name = request.mName;
  // Null write data deletes the blob.
  if (request.mWriteData == nullptr)
    return mStore->DeleteBlob(ns, name) ? kSIPersistentWritten : kSIPersistentWriteFailed;
  // With the check on, a blob or namespace size that can't be read is taken as the whole quota.
  // With quota 1000, 800 used, an old blob of 300 and a new one of 400: 400 + 800 - 300 = 900,
  // which fits.
  if (request.mQuotaCheck != 0) {
    unsigned long first;
    unsigned long quota;
    Limits(&first, &quota);
    unsigned long old = 0;
    unsigned long used = 0;
    if (!mStore->BlobSize(ns, name, &old)) old = quota;
    if (mStore->GetNameSpaceDataSize(ns, &used) == 0) used = quota;
    if (quota < request.mSize + used - old) return kSIPersistentWriteFailed;
  }
  return mStore->WriteBlob(ns, name, request.mWriteData, request.mSize) ? kSIPersistentWritten
                                                                        : kSIPersistentWriteFailed;
}
