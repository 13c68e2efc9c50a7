// Shared-object storage handler: queues the player's requests and serves them at the next
// tick, answering each through the player's data-access result callback.
#pragma once
#include "util/GenTimer.h"

class DblLnkList;
class PersistentStorage;
class PersistentStorageRequest;
class WMClientInterface;

class PersistentStorageHandler : public GenTimerListener {
 public:
  explicit PersistentStorageHandler(WMClientInterface* client);
  ~PersistentStorageHandler() override;

  void TimerTick(unsigned long) override;
  void AddPersistentStorageRequest(PersistentStorageRequest* request);
  // Removes and destroys the first queued request with the id.
  void CancelPersistentStorageRequest(unsigned long id);
  PersistentStorage* GetPersistentStorage();  // made on first use
  // Serves the whole queue; in shutting-down mode writes and deletions are done, reads
  // dropped, and nobody is told.
  void HandlePersistentStorageRequests(int shuttingDown);
  // Drops the store so the next request builds it again (for a new player or title).
  void cleanup();
  void reset() {}
  void DeleteAllSharedObjects();

 private:
  void Handle(PersistentStorageRequest& request, bool shuttingDown);
  void GetSize(PersistentStorageRequest& request);
  void GetData(PersistentStorageRequest& request);
  // 4 when done, 5 when refused or failed.
  int SetData(PersistentStorageRequest& request);
  void Answer(unsigned long id, unsigned long size, int code);
  void Limits(unsigned long* first, unsigned long* quota);

  WMClientInterface* mClient;
  PersistentStorage* mStore = nullptr;
  DblLnkList* mQueue = nullptr;
  bool mBusy = false;
};
