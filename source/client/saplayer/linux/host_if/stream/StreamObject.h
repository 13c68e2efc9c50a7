// URL streams of the player: the list of open requests, advanced one step each per tick.
#pragma once
#include "util/GenTimer.h"

class StreamRequest;
class WMClientInterface;
struct FI_URLStreamInfo;
struct MM_Object;

class StreamObject : public GenTimerListener {
 public:
  explicit StreamObject(WMClientInterface* client) : mClient(client) {}
  ~StreamObject() override;

  void TimerTick(unsigned long) override;
  // Makes and starts a request for the info's scheme; 1 when it started.
  int OpenURLStream(MM_Object* movie, FI_URLStreamInfo* info, unsigned short id);
  // Closes every open stream without telling the player.
  void Cleanup();
  StreamRequest* Find(unsigned short id) const;  // the first listed with the id

  WMClientInterface* mClient;
  StreamRequest* mHead = nullptr;
  bool mCleaningUp = false;

 private:
  void Append(StreamRequest* request);
  bool Unlink(StreamRequest* request);  // false when it was not listed
};
