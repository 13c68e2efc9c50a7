// A "file://" stream: the local file read straight into the player's buffers in the ticks.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <cstddef>

#include "stream/StreamRequest.h"

class StreamFileRequest : public StreamRequest {
 public:
  StreamFileRequest(StreamObject* owner, MM_Object* movie, unsigned short id, const char* path);
  ~StreamFileRequest() override;

  int Start() override;
  int Terminate() override;
  void ReadNext() override;
  const char* GetURL() override { return mPath.c_str(); }

  // Copies `in` to `out`, turning "%" and two hex digits (either case) into that byte; `out`
  // must hold strlen(in) + 1 bytes. The count of bytes decoded ("%00" among them), without
  // the terminating NUL.
  static size_t DecodeURLToLocal(char* out, const char* in);

 private:
  void QueryHeader(const struct stat& st);

  int mFd = -1;
};
