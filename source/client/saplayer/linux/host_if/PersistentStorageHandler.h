// Shared-object storage handler: queues the player's requests and serves them in ticks (not built yet: an empty timer client).
#pragma once
#include "GenTimer.h"

class WMClientInterface;

class PersistentStorageHandler : public GenTimerListener {
 public:
  explicit PersistentStorageHandler(WMClientInterface* client) : mClient(client) {}
  void TimerTick(unsigned long) override {}
  // Drops the store so the next request builds it again (for a new player or title).
  void cleanup() {}
  // Serves the queued requests; in shutting-down mode writes and deletions are done, reads dropped.
  void HandlePersistentStorageRequests(bool shuttingDown) { (void)shuttingDown; }
  void reset() {}
  void DeleteAllSharedObjects() {}

 private:
  [[maybe_unused]] WMClientInterface* mClient;  // not owned
};
