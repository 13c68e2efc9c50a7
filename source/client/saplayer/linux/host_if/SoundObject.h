// Event and stream sound of the player (not built yet: an empty timer client).
#pragma once
#include "GenTimer.h"

class WMClientInterface;

class SoundObject : public GenTimerListener {
 public:
  explicit SoundObject(WMClientInterface* client) : mClient(client) {}
  void TimerTick(unsigned long) override {}
  void Initialize(WMClientInterface* client, int rateCode, int channelCode) {
    mClient = client;
    (void)rateCode;
    (void)channelCode;
  }
  void UpdateSoundInfo(int count, unsigned long* values) {
    (void)count;
    (void)values;
  }

 private:
  WMClientInterface* mClient;
};
