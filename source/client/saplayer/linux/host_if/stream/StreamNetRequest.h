// An "http://", "https://" or "ftp://" stream: libcurl fetches the whole resource on a thread
// of the request's own into a growing download buffer, which the ticks hand over to the
// player buffer by buffer; the buffer is kept for seeking.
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
  // decoded: no port, user, path, query or fragment of its own, no control character.
  static bool HostAllowed(const char* host);

  // Seconds without a byte (or without a connection) after which a transfer fails.
  static long sStallSeconds;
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
  uint32_t mPostLength = 0;
  void* mUnused = nullptr;
  std::string mVersion;
  unsigned char* mDownload = nullptr;
  size_t mDownloaded = 0;
  size_t mReadPosition = 0;
  size_t mCapacity = 0;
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

  std::string mHeaderText;
  bool mHeadersSet = false;
  bool mOwnerCleaning = false;
  void* mRedirectHeaderList = nullptr;  // the request headers but the body's length, for a POST turned GET
};
