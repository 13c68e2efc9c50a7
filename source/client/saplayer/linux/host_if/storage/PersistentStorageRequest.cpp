// A queued shared-object request: owned copies of what the player passed.
#include "storage/PersistentStorageRequest.h"

#include <cstring>
#include <new>

#include "util/StringHelpers.h"

// The read buffer stays the player's and is not freed here.
PersistentStorageRequest::PersistentStorageRequest(Kind kind, unsigned long id, const char* nameSpace, const char* name,
                                                   const unsigned char* writeData, unsigned char* readBuffer,
                                                   unsigned long size)
    : mKind(kind),
      mId(id),
      mNameSpace(CreateStr(nameSpace)),
      mName(CreateStr(name)),
      mWriteData(nullptr),
      mReadBuffer(readBuffer),
      mSize(size),
      mHadData(writeData != nullptr) {
  if (writeData == nullptr) return;
  // Zero-length data still gets a one-byte buffer, so it writes an empty blob rather than reading
  // as a deletion. A failed allocation leaves mWriteData null, which Valid() reports.
  mWriteData = new (std::nothrow) unsigned char[size > 0 ? size : 1];
  if (mWriteData != nullptr && size > 0) memcpy(mWriteData, writeData, size);
}

PersistentStorageRequest::~PersistentStorageRequest() {
  delete[] mNameSpace;
  delete[] mName;
  delete[] mWriteData;
}
