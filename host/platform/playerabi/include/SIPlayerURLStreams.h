// The player's URL-stream records and callbacks: the pre-parsed URL it opens, the meaning of a
// buffer's flags, the response headers it is shown and the four stream callbacks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "SIPlayerInterface.h"

// A URL as the player has split it. Fields in the player's order; the reserved ones stand for
// the player's own fields between them (the offsets hold on the 32-bit device).
struct FI_URLStreamInfo {
  const char* mScheme;  // "http://", "file://", ...
  const char* mHost;
  uint16_t mPort;
  const char* mPath;  // everything after the host
  uint32_t mReserved16;
  const void* mPostData;  // null: no POST
  uint32_t mPostLength;   // bytes
  uint32_t mReserved28;
  const char* mContentType;  // may be null
  uint32_t mReserved36[3];
  uint16_t mAMF;
  uint16_t mReserved50;
  uint32_t mReserved52[4];
  const char* mVersion;  // the player's version string
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(FI_URLStreamInfo, mPath) == 12 && offsetof(FI_URLStreamInfo, mPostData) == 20 &&
                  offsetof(FI_URLStreamInfo, mPostLength) == 24 && offsetof(FI_URLStreamInfo, mContentType) == 32 &&
                  offsetof(FI_URLStreamInfo, mAMF) == 48 && offsetof(FI_URLStreamInfo, mVersion) == 68,
              "the player's URL record");
static_assert(sizeof(FI_NetworkBufferInfo) == 16, "the player's buffer record");
#endif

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
