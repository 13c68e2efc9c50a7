// "file://" streams: open, the one header a file has (its length), reads and close.
#include "stream/StreamFileRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "pxos/FileSystem.h"
#include "util/StringHelpers.h"

StreamFileRequest::StreamFileRequest(StreamObject* owner, MM_Object* movie, unsigned short id, const char* path)
    : StreamRequest(owner, movie, id, path) {}

StreamFileRequest::~StreamFileRequest() {
  if (mFd >= 0) close(mFd);
}

int StreamFileRequest::Start() {
  StreamLock hold(this);
  mPath = "/" + mPath;
  // Only a regular file is streamed: a FIFO would block here and a device never end. A file
  // that can't be opened is never shown to the player: the next tick drops the request.
  struct stat st;
  mFd = pxos::OpenRegular(mPath.c_str(), &st);
  if (mFd < 0) {
    mStatus = 404;
    mState = kClosed;
    return 0;
  }
  QueryHeader(st);
  mState = kHeadersReady;
  mBufferStatus = kBufferFilled;
  mFinalURL = mPath;
  mFinalURLKnown = true;
  return 1;
}

// The length is the size of the file opened, in full (a file of 2 GiB or more included); the
// reads still go on to the end of the file.
void StreamFileRequest::QueryHeader(const struct stat& st) {
  char** values = new char*[kHeaderCount]();
  char length[24];
  snprintf(length, sizeof length, "%lld", static_cast<long long>(st.st_size));
  values[2] = CreateStr(length);
  SetHeaders(values);
}

// A read error ends the stream as failed instead of handing the player a count of -1.
void StreamFileRequest::ReadNext() {
  StreamLock hold(this);
  if (mFd < 0 || mBuffer == nullptr) return;
  ssize_t n;
  do { n = read(mFd, mBuffer->mData, mBuffer->mCapacity); } while (n < 0 && errno == EINTR);
  if (n > 0) {
    mBuffer->mCount = static_cast<unsigned long>(n);
    mState = kTransferring;
    mBufferStatus = kBufferFilled;
  } else if (n == 0) {
    mState = kEnded;
    mBufferStatus = kBufferWaiting;
    mStatus = 200;
  } else {
    mState = kFailed;
    mStatus = 500;
  }
}

int StreamFileRequest::Terminate() {
  StreamLock hold(this);
  if (mState == kClosed) return 0;
  if (mFd >= 0) close(mFd);
  mFd = -1;
  mState = kClosed;
  return 1;
}

size_t StreamFileRequest::DecodeURLToLocal(char* out, const char* in) {
  if (out == nullptr || in == nullptr) return 0;
  char* const start = out;
  while (*in != '\0') {
    const int high = in[0] == '%' ? ParseHexChar(in[1]) : -1;
    const int low = high >= 0 ? ParseHexChar(in[2]) : -1;
    if (low >= 0) {
      *out++ = static_cast<char>(high << 4 | low);
      in += 3;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - start);
}
