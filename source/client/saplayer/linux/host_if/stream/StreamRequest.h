// One URL stream of the player: the state machine that the stream object's tick advances on
// the player's thread, the response headers and the player's buffer. Network requests fill it
// from a thread of their own; every field both sides touch is guarded by the request's lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "SIPlayerURLStreams.h"
#include "util/MPCriticalSection.h"
#include "util/Thread.h"

class StreamObject;

class StreamRequest : public Thread {
 public:
  enum State {
    kCreated = 0,
    kHeadersReady = 2,  // headers (network) or file opened: the open callback is due
    kClosing = 3,
    kOpened = 4,  // the final URL is due
    kTransferring = 5,
    kFailed = 6,
    kEnded = 7,
    kClosed = 8,
  };
  enum BufferStatus { kBufferFilled = 0, kBufferWaiting = 1, kNoBuffer = 2 };
  static const int kHeaderCount = 9;
  static const char* const kHeaderNames[kHeaderCount];

  StreamRequest(StreamObject* owner, MM_Object* movie, unsigned short id, const char* path);
  virtual ~StreamRequest();

  virtual int Start() = 0;
  virtual void LoadBuffer(FI_NetworkBufferInfo* buffer);
  virtual int SeekBuffer(int, FI_NetworkBufferInfo*) { return 0; }
  virtual unsigned long GetBytesLoaded() { return 0; }
  virtual int Terminate() = 0;
  virtual void ReadNext() = 0;
  virtual const char* GetURL() = 0;
  virtual bool IsDataReady();
  void Run() override {}
  // The player asked to stop: from now on it hears nothing more of this stream.
  virtual bool Cancelled() const { return false; }
  // The stream object is cleaning up: a transfer not begun yet is not begun.
  virtual void OwnerCleaning() {}

  // One step of the tick for this request; true when the request is done and may be unlinked.
  bool Step();

  void AddRef() { mRefs.fetch_add(1); }
  void Release();  // destroys the request with the last reference

  // Fields (shared ones under mLock).
  StreamObject* mOwner;
  MM_Object* mMovie;
  StreamRequest* mNext = nullptr;
  std::string mPath;
  std::string mFullURL;
  int mState = kCreated;
  int mBufferStatus = kNoBuffer;
  FI_NetworkBufferInfo* mBuffer = nullptr;
  unsigned short mId;
  FI_HTTPHeaders mHeaders = {0, nullptr, nullptr};
  int mStatus = 401;
  bool mFinished = false;
  bool mBusy = false;
  std::string mFinalURL;
  std::atomic<uint16_t> mRefs{0};
  bool mFinalURLKnown = false;
  unsigned long mClientAnswer = 2;
  bool mKeepAfterClose = false;
  bool mClosedKept = false;
  MPCriticalSection mLock;
  bool mOpenShown = false;  // the open callback has been called
  // A seek that came before the open and final-URL steps: done once they are past.
  bool mSeekHeld = false;
  int mHeldSeek = 0;

 protected:
  // Whether the open or the final-URL step is still to come (a stream that fails first closes
  // without them).
  bool StepsAhead() const;
  // Holds a seek while steps are ahead, taking its buffer once the open has been shown;
  // false when no step is ahead and the seek is to be done now.
  bool HoldSeek(int offset, FI_NetworkBufferInfo* buffer);
  // Replaces the header values: all null, or the given ones (count 9, the name table).
  void SetHeaders(char** values);
  void FreeHeaderValues();
  // A buffer record with room to fill; any other stands for no buffer.
  static bool Usable(const FI_NetworkBufferInfo* buffer);

 private:
  const SI_StreamCallbacks* Callbacks() const;
  void StreamOpened();
  void StreamDataLoaded();
  void StreamClosed();
  void ReportFinalURL();
  void StartTransferring();  // state 5, then a held seek
};

// Holds a request's lock for a scope.
class StreamLock {
 public:
  explicit StreamLock(StreamRequest* request) : mRequest(request) { mRequest->mLock.Lock(); }
  ~StreamLock() { mRequest->mLock.Unlock(); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  StreamRequest* mRequest;
};
