// The player's URL-stream records and callbacks: the pre-parsed URL it opens, the buffers it
// hands over, the response headers it is shown and the four stream callbacks.
#pragma once
#include <cstdint>

#include "SIPlayerInterface.h"

// A URL as the player has split it (fields in the player's order).
struct FI_URLStreamInfo {
  const char* mScheme;       // "http://", "file://", ...
  const char* mHost;
  uint16_t mPort;
  const char* mPath;         // everything after the host
  const void* mPostData;     // null: no POST
  uint32_t mPostLength;      // bytes
  const char* mContentType;  // may be null
  uint16_t mAMF;
  const char* mVersion;      // the player's version string
};

// A buffer the player hands over to be filled.
struct FI_NetworkBufferInfo {
  unsigned char* mBuffer;
  uint32_t mCapacity;
  uint32_t mCount;  // bytes filled
  uint32_t mMode;   // kFI_KeepAfterClose: keep the stream for seeking once it has closed
};
enum { kFI_KeepAfterClose = 4 };

// The response headers shown to the open callback; a value is null where the header is absent.
struct FI_HTTPHeaders {
  int mCount;
  const char* const* mNames;
  char** mValues;
};

// Word 3 of the callback tables (reached through the stream's MM_Object) points to this table.
struct SI_StreamCallbacks {
  FI_NetworkBufferInfo* (*Opened)(MM_Object* movie, unsigned short id, FI_HTTPHeaders* headers, int16_t* flag);
  void (*FinalURL)(MM_Object* movie, unsigned short id, const char* url, unsigned long clientAnswer);
  FI_NetworkBufferInfo* (*DataLoaded)(MM_Object* movie, unsigned short id, FI_NetworkBufferInfo* buffer);
  void (*Closed)(MM_Object* movie, unsigned short id, int success, int status);
};
