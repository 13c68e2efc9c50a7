// URL streams of the player (not built yet: an empty timer client).
#pragma once
#include "GenTimer.h"

class WMClientInterface;

class StreamObject : public GenTimerListener {
 public:
  explicit StreamObject(WMClientInterface* client) : mClient(client) {}
  void TimerTick(unsigned long) override {}
  void Cleanup() {}  // closes every open stream

 private:
  [[maybe_unused]] WMClientInterface* mClient;  // not owned
};
