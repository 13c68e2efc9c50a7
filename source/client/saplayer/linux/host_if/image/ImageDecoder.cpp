// The image request queue: one size or decode step per tick, outcomes to the player.
#include "image/ImageDecoder.h"

#include <algorithm>
#include <new>

#include "image/ImageCodecs.h"
#include "util/HostOutput.h"

// Requests still waiting are deleted without any Done callback to the player.
ImageDecoder::~ImageDecoder() {
  for (ImageRequest* request : mQueue) delete request;
}

short ImageDecoder::HandleImageInfoRequest(unsigned long id, const FI_ImageData* data) {
  if (data == nullptr) return 0;
  // The image data record is copied into the request, which starts at the size step with no
  // target. An allocation failure answers 0 instead of throwing.
  ImageRequest* request = new (std::nothrow) ImageRequest{this, id, *data, nullptr, kStateSize};
  if (request == nullptr) return 0;
  mQueue.push_back(request);
  return 1;
}

short ImageDecoder::CancelImageRequest(unsigned long id) {
  // Only the first request with this id is removed. A request being served by the current tick has
  // already left the queue, so cancelling it from its own callback answers 0.
  auto it = std::find_if(mQueue.begin(), mQueue.end(), [id](const ImageRequest* r) { return r->mId == id; });
  if (it == mQueue.end()) return 0;
  delete *it;
  mQueue.erase(it);
  return 1;
}

// The request leaves the queue before any callback, so that the player may queue or cancel
// requests from inside one.
void ImageDecoder::TimerTick(unsigned long) {
  if (mQueue.empty()) return;
  ImageRequest* request = mQueue.front();
  mQueue.erase(mQueue.begin());
  // Each tick serves one step of one request, so a request that gets decoded needs two ticks: one
  // for the size, one for the pixels.
  if (request->mState == kStateSize) {
    SizeStep(request);
  } else {
    DecodeStep(request);
  }
}

void ImageDecoder::SizeStep(ImageRequest* request) {
  FI_ImageInfo info{0, 0, 0};
  int known = 0;
  if (CheckIfPng(&request->mData)) {
    known = GetPngInfo(&request->mData, &info);
  } else if (CheckIfJpeg(&request->mData)) {
    known = GetJpegInfo(&request->mData, &info);
  } else {
    HostOutput("\n\n ImageDecoder :: ProcessImageInfoRequest ....  Not PNG or JPG file\n\n");
  }
  if (!known) {
    Done(request->mId, kSIImageFailed);
    delete request;
    return;
  }
  SI_PlayerObject* player = nullptr;
  const SI_ImageCallbacks* callbacks = Callbacks(&player);
  // When the player has no SizeKnown callback or gives no target, the request ends silently, with
  // no Done report.
  request->mTarget = callbacks != nullptr && callbacks->SizeKnown != nullptr
                         ? callbacks->SizeKnown(player, request->mId, &info)
                         : nullptr;
  if (request->mTarget == nullptr) {
    delete request;
    return;
  }
  request->mState = kStateDecode;
  // It goes back in at the end of the queue, so requests queued earlier get their next step first.
  mQueue.push_back(request);
}

void ImageDecoder::DecodeStep(ImageRequest* request) {
  int decoded = 0;
  if (request->mTarget != nullptr) {
    if (CheckIfPng(&request->mData)) {
      decoded = DecodePngImage(&request->mData, request->mTarget);
    } else if (CheckIfJpeg(&request->mData)) {
      decoded = DecodeJpegImage(&request->mData, request->mTarget);
    }
  }
  // A missing target, or bytes that match neither PNG nor JPEG, report failure.
  Done(request->mId, decoded ? kSIImageDecoded : kSIImageFailed);
  delete request;
}

const SI_ImageCallbacks* ImageDecoder::Callbacks(SI_PlayerObject** player) const {
  *player = mClient != nullptr ? mClient->GetPlayer() : nullptr;
  // With no player or no callback tables, no image callbacks are made at all.
  if (*player == nullptr || (*player)->mCallbackTables == nullptr) return nullptr;
  return static_cast<const SI_ImageCallbacks*>((*player)->mCallbackTables[kSICallbacksImage]);
}

void ImageDecoder::Done(unsigned long id, int status) const {
  SI_PlayerObject* player = nullptr;
  const SI_ImageCallbacks* callbacks = Callbacks(&player);
  if (callbacks != nullptr && callbacks->Done != nullptr) callbacks->Done(player, id, status);
}
