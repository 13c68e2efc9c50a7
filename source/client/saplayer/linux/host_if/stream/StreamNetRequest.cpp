// Network streams, player side: buffer hand-over, seeking, cancel; and the download buffer
// and response headers that the transfer thread fills.
#include "stream/StreamNetRequest.h"

#include <curl/curl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "stream/StreamFileRequest.h"
#include "util/StringHelpers.h"

long StreamNetRequest::sStallSeconds = 60;
// Half a megabyte is many player buffers ahead, and keeps the array below the size at which
// it grows by doubling. A progressive video up to 64 MiB stays seekable over its whole
// download; a device can spare that for the one video it plays.
size_t StreamNetRequest::sUnreadBound = 512 * 1024;
size_t StreamNetRequest::sKeptBound = 64 * 1024 * 1024;
void* (*StreamNetRequest::sGrow)(void*, size_t) = realloc;

namespace {
const size_t kGrowthSlack = 10280;
const size_t kDoublingThreshold = 0xFA000;

std::string Text(const char* s) { return s != nullptr ? s : ""; }

// A text that goes into a request header line: a line break in it would start a header of
// the movie's making, so each becomes a blank.
char* HeaderText(const char* s) {
  char* copy = CreateStr(s);
  for (char* p = copy; p != nullptr && *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') *p = ' ';
  }
  return copy;
}

std::string Lower(std::string s) {
  for (char& c : s) c = ToLowerChar(c);
  return s;
}

// The value of "\n<name>: " up to the next carriage return; null when absent or empty.
char* HeaderValue(const std::string& text, const std::string& lowerText, const char* name) {
  const std::string key = "\n" + Lower(name) + ": ";
  const size_t at = lowerText.find(key);
  if (at == std::string::npos) return nullptr;
  const size_t start = at + key.size();
  const size_t end = text.find('\r', start);
  if (end == std::string::npos || end == start) return nullptr;
  return CreateStr(text.c_str() + start, static_cast<int>(end - start));
}
}  // namespace

StreamNetRequest::StreamNetRequest(StreamObject* owner, MM_Object* movie, unsigned short id,
                                   const FI_URLStreamInfo* info)
    : StreamRequest(owner, movie, id, info->mPath),
      mScheme(Text(info->mScheme)),
      mPort(info->mPort),
      mAMF(info->mAMF),
      mContentType(HeaderText(info->mContentType)) {
  char* version = HeaderText(info->mVersion);
  mVersion = Text(version);
  delete[] version;
  const std::string host = Text(info->mHost);
  std::string decoded(host.size() + 1, '\0');
  StreamFileRequest::DecodeURLToLocal(&decoded[0], host.c_str());
  mHost = decoded.c_str();
  if (info->mPostData != nullptr) {
    // The terminator is counted apart so that the largest length cannot wrap to nothing.
    mPostData = new (std::nothrow) char[static_cast<size_t>(info->mPostLength) + 1];
    mPostLost = mPostData == nullptr;
    if (!mPostLost) {
      mPostLength = info->mPostLength;
      memcpy(mPostData, info->mPostData, mPostLength);
      mPostData[mPostLength] = '\0';
    }
  }
}

StreamNetRequest::~StreamNetRequest() {
  delete[] mPostData;
  delete[] mContentType;
  free(mDownload);
}

std::string StreamNetRequest::BuildURL() const {
  const bool defaultPort = (mScheme == "http://" && mPort == 80) || (mScheme == "https://" && mPort == 443) ||
                           (mScheme == "ftp://" && mPort == 21);
  std::string url = mScheme + mHost;
  if (!defaultPort) url += ":" + std::to_string(mPort);
  url += mPath;
  for (char& c : url) {
    if (c == ' ') c = '+';
  }
  return url;
}

const char* StreamNetRequest::GetURL() {
  StreamLock hold(this);
  if (mFullURL.empty()) mFullURL = mScheme + mHost + mPath;
  return mFullURL.c_str();
}

bool StreamNetRequest::HostAllowed(const char* host) {
  if (host == nullptr) return true;
  std::string decoded(strlen(host) + 1, '\0');
  decoded.resize(StreamFileRequest::DecodeURLToLocal(&decoded[0], host));
  // A bracketed IPv6 address carries colons of its own.
  if (decoded.size() > 2 && decoded.front() == '[' && decoded.back() == ']') {
    return decoded.find_first_not_of("0123456789abcdefABCDEF:.", 1) == decoded.size() - 1;
  }
  for (const char c : decoded) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || strchr(":/@?#\\%", c) != nullptr) return false;
  }
  return true;
}

// Anything else would go on with the host: "@host" makes the given host and port a user name.
bool StreamNetRequest::PathAllowed(const char* path) {
  return path == nullptr || path[0] == '\0' || strchr("/?#", path[0]) != nullptr;
}

int StreamNetRequest::SeekBuffer(int offset, FI_NetworkBufferInfo* buffer) {
  StreamLock hold(this);
  // Bytes let go of are no longer there to seek to; a stream closed to the player, or
  // cancelled, has nothing more to show.
  if (offset < 0 || static_cast<size_t>(offset) > mDownloaded || static_cast<size_t>(offset) < mHeldFrom) return 0;
  if (mTerminate || (mState == kClosed && !mClosedKept)) return 0;
  // Data comes only after the open and the final URL have been shown.
  if (HoldSeek(offset, buffer)) return 1;
  if (mClosedKept) {
    mClosedKept = false;
    mState = kHeadersReady;
  }
  if (buffer != nullptr) LoadBuffer(buffer);
  mReadPosition = static_cast<size_t>(offset);
  mState = kTransferring;
  WakeTransfer();
  return 1;
}

unsigned long StreamNetRequest::GetBytesLoaded() {
  StreamLock hold(this);
  return mDownloaded;
}

size_t StreamNetRequest::HeldBytes() {
  StreamLock hold(this);
  return mDownloaded - mHeldFrom;
}

bool StreamNetRequest::TransferPaused() {
  StreamLock hold(this);
  return mPaused;
}

int StreamNetRequest::Terminate() {
  StreamLock hold(this);
  if (mState == kClosed) return 0;
  mTerminate = true;
  if (mMulti != nullptr) curl_multi_wakeup(static_cast<CURLM*>(mMulti));
  return 1;
}

void StreamNetRequest::OwnerCleaning() {
  StreamLock hold(this);
  mOwnerCleaning = true;
}

bool StreamNetRequest::RoomForHeldBackPiece() const {
  const size_t unread = mDownloaded - mReadPosition;
  return unread == 0 || unread + mHeldBackPiece <= AheadBound();
}

// Called with the lock held, after the player took bytes or moved its position.
void StreamNetRequest::WakeTransfer() {
  if (mPaused && mMulti != nullptr && RoomForHeldBackPiece()) curl_multi_wakeup(static_cast<CURLM*>(mMulti));
}

void StreamNetRequest::CopyOut(size_t position, unsigned char* out, size_t n) const {
  const size_t at = (mHead + (position - mHeldFrom)) % mCapacity;
  const size_t first = std::min(n, mCapacity - at);
  memcpy(out, mDownload + at, first);
  memcpy(out + first, mDownload, n - first);
}

void StreamNetRequest::DropTaken(size_t incoming) {
  const size_t taken = mReadPosition - mHeldFrom;
  size_t drop = taken;
  if (mKeepAfterClose) {
    const size_t need = mDownloaded - mHeldFrom + incoming;
    drop = need > sKeptBound ? std::min(taken, need - sKeptBound) : 0;
  }
  if (drop == 0) return;
  mHeldFrom += drop;
  mHead = mHeldFrom == mDownloaded ? 0 : (mHead + drop) % mCapacity;
}

void StreamNetRequest::ReadNext() {
  StreamLock hold(this);
  if (mTerminate || mState == kClosed) {
    if (mFinished) mState = kClosed;
    return;
  }
  if (mBufferStatus != kBufferWaiting || mBuffer == nullptr) return;
  if (mReadPosition < mDownloaded) {
    const size_t n = std::min<size_t>(mDownloaded - mReadPosition, mBuffer->mCapacity);
    CopyOut(mReadPosition, mBuffer->mData, n);
    mBuffer->mCount = static_cast<unsigned long>(n);
    mReadPosition += n;
    mState = kTransferring;
    mBufferStatus = kBufferFilled;
    DropTaken(0);
    WakeTransfer();
  } else if (mFinished) {
    mState = kEnded;
  }
}

// Grows by the slack beyond each need up to the threshold, then by doubling; never to less
// than what is needed. The need is what is held plus the new bytes.
bool StreamNetRequest::CopyData(const char* data, size_t n) {
  StreamLock hold(this);
  if (!mHeadersSet) SetHeaderValues();  // a body without a header block (ftp) opens the stream
  if (mState == kClosed || n == 0) return true;
  DropTaken(n);
  const size_t held = mDownloaded - mHeldFrom;
  const size_t need = held + n;
  if (need > mCapacity) {
    size_t capacity = need + kGrowthSlack;
    if (capacity > kDoublingThreshold) capacity = std::max(mCapacity * 2, capacity);
    // A kept stream never holds more than its budget: no doubling far past it.
    if (mKeepAfterClose) capacity = std::max(need, std::min(capacity, sKeptBound + kGrowthSlack));
    void* grown = sGrow(mDownload, capacity);
    if (grown == nullptr) return false;
    unsigned char* bytes = static_cast<unsigned char*>(grown);
    // Held bytes that ran round the old end: the stretch up to the old end moves to the new end.
    if (mHead + held > mCapacity) {
      const size_t tail = mCapacity - mHead;
      memmove(bytes + capacity - tail, bytes + mHead, tail);
      mHead = capacity - tail;
    }
    mDownload = bytes;
    mCapacity = capacity;
  }
  const size_t at = (mHead + held) % mCapacity;
  const size_t first = std::min(n, mCapacity - at);
  memcpy(mDownload + at, data, first);
  memcpy(mDownload, data + first, n - first);
  mDownloaded += n;
  return true;
}

void StreamNetRequest::SetHeaderValues() {
  if (mState == kClosed) return;
  const std::string lower = Lower(mHeaderText);
  char** values = new char*[kHeaderCount];
  for (int i = 0; i < kHeaderCount; ++i) values[i] = HeaderValue(mHeaderText, lower, kHeaderNames[i]);
  SetHeaders(values);
  mHeadersSet = true;
  char* effective = nullptr;
  if (mCurl != nullptr && curl_easy_getinfo(mCurl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
      effective != nullptr) {
    mFinalURL = effective;
  }
  mFinalURLKnown = true;
  mState = kHeadersReady;
  mBufferStatus = kBufferFilled;
}
