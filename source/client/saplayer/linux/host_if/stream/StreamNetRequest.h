// An "http://", "https://" or "ftp://" stream: libcurl fetches the resource on a thread of the
// request's own into a download buffer, which the ticks hand over to the player buffer by
// buffer. The buffer holds what the player has not taken yet; a stream kept after close (a
// progressive video, which seeks back) holds what it took as well, up to its budget. A
// transfer that runs too far ahead of the player waits for it.
#pragma once
#include <cstddef>
#include <string>

#include "stream/StreamRequest.h"

class StreamNetRequest : public StreamRequest {
 public:
  StreamNetRequest(StreamObject* owner, MM_Object* movie, unsigned short id, const FI_URLStreamInfo* info);
  ~StreamNetRequest() override;

  int Start() override;
  void Run() override;
  int SeekBuffer(int offset, FI_NetworkBufferInfo* buffer) override;
  // The bytes downloaded so far, counted from the start of the stream. Past a kept stream's
  // budget the first of them are let go of: a seek before the held stretch answers 0.
  unsigned long GetBytesLoaded() override;
  int Terminate() override;
  void ReadNext() override;
  const char* GetURL() override;
  bool Cancelled() const override { return mTerminate.load(); }
  void OwnerCleaning() override;

  // libcurl's data and header callbacks; `request` is the StreamNetRequest.
  static size_t StreamCallback(char* data, size_t size, size_t count, void* request);
  static size_t WriteHeader(char* line, size_t size, size_t count, void* request);
  // Appends to the download buffer; false when the buffer could not grow (the transfer then fails).
  bool CopyData(const char* data, size_t n);
  // The URL fetched: scheme, host, ":port" unless it is the scheme's default, path; blanks as '+'.
  std::string BuildURL() const;
  // Whether a host as the player gives it (percent-encoded) names a host and nothing more once
  // decoded: no port, user, path, query or fragment of its own, no blank or control character.
  static bool HostAllowed(const char* host);
  // Whether a path ends the host where the player put it: empty, or starting with '/', '?' or '#'.
  static bool PathAllowed(const char* path);
  // Bytes in the download buffer, and whether the transfer waits for the player.
  size_t HeldBytes();
  bool TransferPaused();

  // Seconds without a byte (or without a connection) after which a transfer fails.
  static long sStallSeconds;
  // Bytes received and not yet taken by the player past which the transfer waits for it.
  static size_t sUnreadBound;
  // The budget of a stream kept after close: it holds every byte it downloaded, taken or not,
  // up to this many; past it, the oldest taken ones go. Its transfer waits for the player only
  // when this many are not taken yet.
  static size_t sKeptBound;
  // Redirections followed before a transfer fails.
  static constexpr long kMostRedirects = 10;
  // Grows the download buffer (realloc's contract); replaceable to test a failed growth.
  static void* (*sGrow)(void* block, size_t bytes);
  // Waits until no stream thread runs any more; false on time-out.
  static bool WaitForThreads(int milliseconds);

  std::string mScheme;
  std::string mHost;  // percent-decoded
  unsigned short mPort;
  char* mPostData = nullptr;  // NUL-terminated copy; null without POST
  bool mPostLost = false;     // the POST data could not be copied: the stream does not start
  uint32_t mPostLength = 0;
  void* mUnused = nullptr;
  std::string mVersion;
  // A ring: the held bytes are the stream's bytes mHeldFrom..mDownloaded, the first of them at
  // mDownload[mHead]. Positions count from the start of the stream.
  unsigned char* mDownload = nullptr;
  size_t mDownloaded = 0;
  size_t mReadPosition = 0;
  size_t mCapacity = 0;
  size_t mHeldFrom = 0;
  size_t mHead = 0;
  unsigned short mAMF;
  void* mCurl = nullptr;
  char* mContentType = nullptr;
  std::atomic<bool> mTerminate{false};

 private:
  // Takes the header values from the collected header text and marks the stream ready to open.
  void SetHeaderValues();
  void Transfer(const std::string& url);
  void Finish(bool transferred, long responseCode);
  void ThreadEnded();  // the thread's count and reference go
  // The transfer loop; the result of the transfer.
  int Perform(void* curl);
  // Copies held bytes from a stream position out of the ring.
  void CopyOut(size_t position, unsigned char* out, size_t n) const;
  // Lets go of taken bytes the stream does not keep, making room for `incoming` more.
  void DropTaken(size_t incoming);
  // Bytes not taken yet past which the transfer waits for the player.
  size_t AheadBound() const { return mKeepAfterClose ? sKeptBound : sUnreadBound; }
  // Whether a transfer waiting for the player may go on (the piece it holds back fits).
  bool RoomForHeldBackPiece() const;
  void WakeTransfer();  // a waiting transfer's thread looks again

  std::string mHeaderText;
  bool mHeadersSet = false;
  bool mOwnerCleaning = false;
  bool mPaused = false;
  size_t mHeldBackPiece = 0;  // the size of the piece libcurl holds while paused
  void* mMulti = nullptr;     // the transfer's multi handle while it runs
};
