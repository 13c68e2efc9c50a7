// Queue of image decoding requests served in ticks (not built yet: an empty timer client).
#pragma once
#include "GenTimer.h"

class WMClientInterface;

class ImageDecoder : public GenTimerListener {
 public:
  explicit ImageDecoder(WMClientInterface* client) : mClient(client) {}
  void TimerTick(unsigned long) override {}

 private:
  [[maybe_unused]] WMClientInterface* mClient;  // not owned
};
