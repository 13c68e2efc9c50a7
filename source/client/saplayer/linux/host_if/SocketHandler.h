// TCP sockets of the player, polled in ticks (not built yet: an empty timer client).
#pragma once
#include "GenTimer.h"

class WMClientInterface;

class SocketHandler : public GenTimerListener {
 public:
  explicit SocketHandler(WMClientInterface* client) : mClient(client) {}
  void TimerTick(unsigned long) override {}

 private:
  WMClientInterface* mClient;
};
