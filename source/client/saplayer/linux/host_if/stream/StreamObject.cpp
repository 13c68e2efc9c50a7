// The stream list: opening by scheme, the tick over every request, clean-up.
#include "stream/StreamObject.h"

#include <new>

#include "stream/StreamFileRequest.h"
#include "stream/StreamNetRequest.h"
#include "util/HostOutput.h"
#include "util/StringHelpers.h"

StreamObject::~StreamObject() { Cleanup(); }

int StreamObject::OpenURLStream(MM_Object* movie, FI_URLStreamInfo* info, unsigned short id) {
  if (info == nullptr || info->mScheme == nullptr) return 0;
  StreamRequest* request = nullptr;
  const char* scheme = info->mScheme;
  if (StrEqual(scheme, "http://") || StrEqual(scheme, "https://") || StrEqual(scheme, "ftp://")) {
    // A host that decodes to more than a host (a port, a user, a path), or a path that would go
    // on with it, is refused like a scheme.
    if (!StreamNetRequest::HostAllowed(info->mHost) || !StreamNetRequest::PathAllowed(info->mPath)) return 0;
    request = new (std::nothrow) StreamNetRequest(this, movie, id, info);
  } else if (StrEqual(scheme, "file://")) {
    request = new (std::nothrow) StreamFileRequest(this, movie, id, info->mPath);
  }
  if (request == nullptr) return 0;
  request->AddRef();
  Append(request);
  HostOutput("StreamObject::OpenURLStream id  = %d url= %s \n", id, info->mPath != nullptr ? info->mPath : "");
  return request->Start() != 0 ? 1 : 0;
}

void StreamObject::Append(StreamRequest* request) {
  StreamRequest** link = &mHead;
  while (*link != nullptr) link = &(*link)->mNext;
  *link = request;
  request->mNext = nullptr;
}

bool StreamObject::Unlink(StreamRequest* request) {
  for (StreamRequest** link = &mHead; *link != nullptr; link = &(*link)->mNext) {
    if (*link == request) {
      *link = request->mNext;
      request->mNext = nullptr;
      return true;
    }
  }
  return false;
}

StreamRequest* StreamObject::Find(unsigned short id) const {
  for (StreamRequest* request = mHead; request != nullptr; request = request->mNext) {
    if (request->mId == id) return request;
  }
  return nullptr;
}

// A player callback may open, cancel or clean up streams: the request being stepped is held
// by a reference of its own meanwhile.
void StreamObject::TimerTick(unsigned long) {
  StreamRequest* request = mHead;
  while (request != nullptr) {
    request->AddRef();
    const bool done = request->Step();
    StreamRequest* next = request->mNext;
    if (done && Unlink(request)) request->Release();  // the list's reference
    request->Release();
    request = next;
  }
}

void StreamObject::Cleanup() {
  mCleaningUp = true;
  while (StreamRequest* request = mHead) {
    mHead = request->mNext;
    request->mNext = nullptr;
    request->OwnerCleaning();
    request->Terminate();
    request->Release();
  }
  mCleaningUp = false;
}
