// Network streams, thread side: the transfer with libcurl and its data and header callbacks.
#include <curl/curl.h>
#include <pthread.h>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "stream/StreamNetRequest.h"
#include "util/HostOutput.h"

namespace {
// Never destroyed: a stream thread may still end after the process began to exit.
struct ThreadCount {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
};
ThreadCount& Threads() {
  static ThreadCount* count = new ThreadCount;
  return *count;
}

std::once_flag gCurlReady;

// libcurl's progress callback: lets a cancel stop a transfer that receives nothing.
int Progress(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<StreamNetRequest*>(request)->mTerminate.load() ? 1 : 0;
}

bool Failure(long status) { return status >= 400 && status <= 599; }
}  // namespace

bool StreamNetRequest::WaitForThreads(int milliseconds) {
  ThreadCount& count = Threads();
  std::unique_lock<std::mutex> hold(count.mutex);
  return count.idle.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return count.running == 0; });
}

// The thread holds a reference of its own from before it starts until it has ended.
int StreamNetRequest::Start() {
  if (mPostLost) {
    // A GET in place of the POST would be another request: never shown to the player.
    StreamLock hold(this);
    mState = kClosed;
    mFinished = true;
    return 0;
  }
  std::call_once(gCurlReady, [] { curl_global_init(CURL_GLOBAL_ALL); });
  AddRef();
  {
    std::lock_guard<std::mutex> hold(Threads().mutex);
    ++Threads().running;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, Thread::ThreadMain, static_cast<Thread*>(this));
  pthread_attr_destroy(&attributes);
  if (error == 0) return 1;
  perror("Thread Creation Failed:");
  {
    // Never shown to the player: the request is dropped silently at the next tick.
    StreamLock hold(this);
    mState = kClosed;
    mFinished = true;
  }
  ThreadEnded();
  return 0;
}

// The thread's reference goes first, and nothing of the request is touched after it; then
// the thread counts as ended.
void StreamNetRequest::ThreadEnded() {
  Release();
  std::lock_guard<std::mutex> hold(Threads().mutex);
  --Threads().running;
  Threads().idle.notify_all();
}

void StreamNetRequest::Run() {
  const std::string url = BuildURL();
  bool skip;
  {
    StreamLock hold(this);
    skip = mOwnerCleaning || mTerminate;
    if (!skip) {
      mFullURL = url;
      mFinalURL = url;
    }
  }
  if (skip) {
    Finish(false, 0);
  } else {
    printf("Downloading URL:'%s'\n", url.c_str());
    Transfer(url);
  }
  ThreadEnded();
}

void StreamNetRequest::Transfer(const std::string& url) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return Finish(false, 0);
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("Referer: " + url).c_str());
  headers = curl_slist_append(headers, ("x-flash-version: " + mVersion).c_str());
  // With a body libcurl writes its length itself, so that a redirection that turns the POST
  // into a GET (301, 302, 303) drops the length with the body; a bodiless request still
  // claims a length of 0.
  if (mContentType != nullptr) {
    headers = curl_slist_append(headers, (std::string("Content-type: ") + mContentType).c_str());
    if (mPostData == nullptr) headers = curl_slist_append(headers, "Content-length: 0");
  } else if (mPostData != nullptr) {
    headers = curl_slist_append(
        headers, mAMF != 0 ? "Content-type: application/x-amf" : "Content-type: application/x-www-form-urlencoded");
  }
  {
    StreamLock hold(this);
    mCurl = curl;
  }
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The host was checked to be a host alone: the port goes apart, as the player gave it.
  if (mPort != 0) curl_easy_setopt(curl, CURLOPT_PORT, static_cast<long>(mPort));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMostRedirects);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, StreamCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl-agent/1.0");
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  if (mPostData != nullptr) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, mPostData);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(mPostLength));
  }
  // No transfer waits forever, and a cancel stops one that receives nothing.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, sStallSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, sStallSeconds);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  const int result = Perform(curl);
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  Finish(result == CURLE_OK, code);
  {
    StreamLock hold(this);
    mCurl = nullptr;
    mHeaderText.clear();
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
}

// The transfer runs in a multi handle of its own, so that the player's thread can wake it:
// when the player has taken enough of what a paused transfer holds back, or has cancelled.
// Pausing and going on happen on this thread, as libcurl requires.
int StreamNetRequest::Perform(void* handle) {
  CURL* curl = static_cast<CURL*>(handle);
  CURLM* multi = curl_multi_init();
  if (multi == nullptr || curl_multi_add_handle(multi, curl) != CURLM_OK) {
    if (multi != nullptr) curl_multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  {
    StreamLock hold(this);
    mMulti = multi;
  }
  int result = CURLE_ABORTED_BY_CALLBACK;
  int running = 1;
  while (curl_multi_perform(multi, &running) == CURLM_OK && running > 0) {
    if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    bool goOn = false;
    {
      StreamLock hold(this);
      if (mTerminate) break;
      if (mPaused && RoomForHeldBackPiece()) {
        mPaused = false;
        goOn = true;
      }
    }
    // libcurl hands the held-back piece over before this returns; it may pause again.
    if (goOn) curl_easy_pause(curl, CURLPAUSE_CONT);
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == curl) result = message->data.result;
  }
  {
    StreamLock hold(this);
    mMulti = nullptr;
    mPaused = false;
  }
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return result;
}

// Ends the transfer's part: failures and 400-599 close as failed; a transfer that ended
// without any header block (a final 3xx, an empty ftp file) still opens, so that no stream
// waits forever; a cancelled stream is left to close silently.
void StreamNetRequest::Finish(bool transferred, long responseCode) {
  StreamLock hold(this);
  mStatus = static_cast<int>(responseCode);
  if (!transferred || mOwnerCleaning) mStatus = 500;
  if (!mTerminate && mState != kClosed) {
    if (transferred && !Failure(mStatus) && !mHeadersSet) SetHeaderValues();
    if (!transferred || Failure(mStatus)) {
      HostOutput("Curl Download Failed\n");
      mState = kFailed;
    }
  }
  mFinished = true;
}

// Too far ahead of the player, the piece is held back (libcurl keeps it and hands it over
// again on going on); a piece always goes in when the player has taken everything.
size_t StreamNetRequest::StreamCallback(char* data, size_t size, size_t count, void* request) {
  StreamNetRequest* self = static_cast<StreamNetRequest*>(request);
  if (self->mTerminate) return 0;
  const size_t n = size * count;
  StreamLock hold(self);
  const size_t unread = self->mDownloaded - self->mReadPosition;
  if (unread > 0 && unread + n > self->AheadBound() && self->mState != kClosed) {
    self->mPaused = true;
    self->mHeldBackPiece = n;
    return CURL_WRITEFUNC_PAUSE;
  }
  return self->CopyData(data, n) ? n : 0;
}

size_t StreamNetRequest::WriteHeader(char* line, size_t size, size_t count, void* request) {
  StreamNetRequest* self = static_cast<StreamNetRequest*>(request);
  if (self->mTerminate) return 0;
  const size_t n = size * count;
  StreamLock hold(self);
  self->mHeaderText.append(line, n);
  if (n == 2 && line[0] == '\r' && line[1] == '\n') {
    long code = 0;
    curl_easy_getinfo(self->mCurl, CURLINFO_RESPONSE_CODE, &code);
    if ((code >= 100 && code <= 199) || (code >= 300 && code <= 399)) {
      printf("Redirection Happened or Informational Header received\n");
      self->mHeaderText.clear();
    } else if (!self->mHeadersSet) {
      // Later blocks (trailers) change nothing: the player has been shown the headers.
      self->SetHeaderValues();
    }
  }
  return n;
}
