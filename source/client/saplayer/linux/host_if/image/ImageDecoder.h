// Queue of the player's PNG and JPEG requests, served one step per timer tick: the size step
// asks the player where the pixels go, the decode step fills that target and reports.
#pragma once
#include <vector>

#include "SIPlayerGraphics.h"
#include "util/GenTimer.h"

class ImageDecoder : public GenTimerListener {
 public:
  struct ImageRequest {
    ImageDecoder* mOwner;
    unsigned long mId;
    FI_ImageData mData;           // the bytes stay the player's
    FI_DecodeImageInfo* mTarget;  // null until the size step
    int mState;                   // 1 size to be read, 2 pixels to be decoded
  };
  enum { kStateSize = 1, kStateDecode = 2 };

  explicit ImageDecoder(WMClientInterface* client) : mClient(client) {}
  ~ImageDecoder() override;

  short HandleImageInfoRequest(unsigned long id, const FI_ImageData* data);
  short CancelImageRequest(unsigned long id);
  void TimerTick(unsigned long value) override;
  size_t PendingCount() const { return mQueue.size(); }

 private:
  void SizeStep(ImageRequest* request);
  void DecodeStep(ImageRequest* request);
  // The player and its image callbacks; null when the player has none.
  const SI_ImageCallbacks* Callbacks(SI_PlayerObject** player) const;
  void Done(unsigned long id, int status) const;

  WMClientInterface* mClient;         // not owned
  std::vector<ImageRequest*> mQueue;  // owned, served from the front
};
