// The player-thread side of a URL stream: one step of the state machine per tick and the
// player's open, final-URL, data and closed callbacks.
#include "stream/StreamRequest.h"

#include "SIPlayerInterface.h"
#include "util/HostOutput.h"

const char* const StreamRequest::kHeaderNames[kHeaderCount] = {"Content-Type",
                                                               "Content-size",
                                                               "Content-Length",
                                                               "Content-Encoding",
                                                               "Content-Disposition",
                                                               "Set-Cookie",
                                                               "Transfer-Encoding",
                                                               "x-permitted-cross-domain-policies",
                                                               "permitted-cross-domain-policies"};

StreamRequest::StreamRequest(StreamObject* owner, MM_Object* movie, unsigned short id, const char* path)
    : mOwner(owner), mMovie(movie), mPath(path != nullptr ? path : ""), mId(id) {}

StreamRequest::~StreamRequest() { FreeHeaderValues(); }

void StreamRequest::Release() {
  if (mRefs.fetch_sub(1) == 1) delete this;
}

void StreamRequest::FreeHeaderValues() {
  if (mHeaders.mValues == nullptr) return;
  for (int i = 0; i < kHeaderCount; ++i) delete[] mHeaders.mValues[i];
  delete[] mHeaders.mValues;
  mHeaders.mValues = nullptr;
}

void StreamRequest::SetHeaders(char** values) {
  FreeHeaderValues();
  mHeaders.mCount = kHeaderCount;
  mHeaders.mNames = kHeaderNames;
  mHeaders.mValues = values;
}

bool StreamRequest::Usable(const FI_NetworkBufferInfo* buffer) {
  return buffer != nullptr && buffer->mData != nullptr && buffer->mCapacity > 0;
}

void StreamRequest::LoadBuffer(FI_NetworkBufferInfo* buffer) {
  StreamLock hold(this);
  // Before the open callback the buffer status tells the tick that the open is due: a buffer
  // taken then would skip the open. The open callback hands the first buffer.
  if (!mOpenShown) return;
  // A record without room in it is no buffer: wait for the next one.
  if (!Usable(buffer)) {
    mBufferStatus = kNoBuffer;
    return;
  }
  mBuffer = buffer;
  mBuffer->mCount = 0;
  mBufferStatus = kBufferWaiting;
  // A stream whose open callback gave no buffer starts with this one.
  if (mState == kHeadersReady) StartTransferring();
}

bool StreamRequest::StepsAhead() const { return !mOpenShown || mState == kOpened; }

bool StreamRequest::HoldSeek(int offset, FI_NetworkBufferInfo* buffer) {
  if (!StepsAhead()) return false;
  if (buffer != nullptr) LoadBuffer(buffer);
  mSeekHeld = true;
  mHeldSeek = offset;
  return true;
}

void StreamRequest::StartTransferring() {
  mState = kTransferring;
  if (!mSeekHeld) return;
  mSeekHeld = false;
  SeekBuffer(mHeldSeek, nullptr);
}

bool StreamRequest::IsDataReady() { return mState == kTransferring && mBufferStatus == kBufferFilled; }

const SI_StreamCallbacks* StreamRequest::Callbacks() const {
  if (mMovie == nullptr || mMovie->mCallbackTables == nullptr) return nullptr;
  return static_cast<const SI_StreamCallbacks*>(mMovie->mCallbackTables[kSICallbacksStream]);
}

bool StreamRequest::Step() {
  StreamLock hold(this);
  if (mBusy) return false;
  if (mState == kClosed) return !mClosedKept;
  if (Cancelled()) {
    ReadNext();  // closes once the transfer has stopped; no callback any more
    return false;
  }
  if (mState == kHeadersReady && mBufferStatus == kBufferFilled) {
    StreamOpened();
  } else if (IsDataReady()) {
    StreamDataLoaded();
  } else if (mState == kTransferring && mBufferStatus == kBufferWaiting) {
    ReadNext();
  } else if (mState == kClosing || mState == kFailed || mState == kEnded) {
    StreamClosed();
  } else if (mState == kOpened && mFinalURLKnown) {
    ReportFinalURL();
  }
  return false;
}

void StreamRequest::StreamOpened() {
  mBusy = true;
  mBufferStatus = kNoBuffer;
  int16_t flag = 0;
  const SI_StreamCallbacks* callbacks = Callbacks();
  FI_NetworkBufferInfo* buffer =
      callbacks != nullptr && callbacks->Opened != nullptr ? callbacks->Opened(mMovie, mId, &mHeaders, &flag) : nullptr;
  mOpenShown = true;
  if (buffer != nullptr) {
    if (buffer->mFlags == kFI_KeepAfterClose) mKeepAfterClose = true;
    if (mState == kHeadersReady) mState = kOpened;
    if (Usable(buffer)) {
      mBuffer = buffer;
      mBuffer->mCount = 0;
      mBufferStatus = kBufferWaiting;
    }
  } else if (flag < 1) {
    Terminate();
  }
  mBusy = false;
}

void StreamRequest::StreamDataLoaded() {
  mBusy = true;
  const SI_StreamCallbacks* callbacks = Callbacks();
  FI_NetworkBufferInfo* next =
      callbacks != nullptr && callbacks->DataLoaded != nullptr ? callbacks->DataLoaded(mMovie, mId, mBuffer) : nullptr;
  if (!Usable(next)) {
    mBufferStatus = kNoBuffer;
  } else {
    LoadBuffer(next);
  }
  mBusy = false;
}

void StreamRequest::StreamClosed() {
  mBusy = true;
  const bool failed = mStatus >= 400 && mStatus <= 599;
  // A kept stream that failed is told so like any other: silence would leave the player
  // waiting for bytes that never come.
  if (mKeepAfterClose && !failed) {
    mClosedKept = true;
  } else {
    const SI_StreamCallbacks* callbacks = Callbacks();
    if (callbacks != nullptr && callbacks->Closed != nullptr) callbacks->Closed(mMovie, mId, failed ? 0 : 1, mStatus);
  }
  mState = kClosed;
  if (failed) HostOutput("Stream Closed ... Streamstatus Failed\n");
  mBusy = false;
}

void StreamRequest::ReportFinalURL() {
  WMClientInterface* client = mMovie != nullptr ? mMovie->mClient : nullptr;
  if (client != nullptr) mClientAnswer = client->URLQuery(mFinalURL.c_str());
  const SI_StreamCallbacks* callbacks = Callbacks();
  if (callbacks != nullptr && callbacks->FinalURL != nullptr) {
    mBusy = true;
    callbacks->FinalURL(mMovie, mId, mFinalURL.c_str(), mClientAnswer);
    mBusy = false;
  }
  if (mState == kOpened) StartTransferring();  // unless the callback cancelled the stream
}
