// URL stream entries: each finds the movie's hub and the stream by its id.
#include "SIPlayerURLStreams.h"
#include "library/SIInterface.h"
#include "stream/StreamObject.h"
#include "stream/StreamRequest.h"

namespace {
// Returns null when the hub or its stream object is missing, or when no stream has this id.
StreamRequest* RequestOf(SIInterface* hub, unsigned short id) {
  return hub != nullptr && hub->mStreamObject != nullptr ? hub->mStreamObject->Find(id) : nullptr;
}
}  // namespace

short SIInterface::SI_GetURL(MM_Object* movie, FI_GetURLCallInfo* info) {
  WMClientInterface* client = ClientOf(movie);
  if (client == nullptr) return 0;
  Trace(movie, "SI_GetURL\r\n");
  // The request goes straight to the client. The entry reports 0 whatever the client does with it.
  client->GetURL(info);
  return 0;
}

short SIInterface::SI_OpenURLStream(MM_Object* movie, FI_URLStreamInfo* info, unsigned short id) {
  if (movie == nullptr || info == nullptr) return 0;
  SIInterface* hub = FromMovie(movie);
  if (hub == nullptr) {
    Trace(movie, "SI_OpenURLStream Failed\n");
    return 0;
  }
  // Without a stream object on the hub, opening fails with 0 and nothing is traced.
  if (hub->mStreamObject == nullptr) return 0;
  // The stream object's result is narrowed to short and returned.
  return static_cast<short>(hub->mStreamObject->OpenURLStream(movie, info, id));
}

void SIInterface::SI_LoadURLStreamBuffer(MM_Object* movie, unsigned short id, FI_NetworkBufferInfo* buffer) {
  SIInterface* hub = FromMovie(movie);
  // Returning the void Trace logs the failure and exits early in one statement.
  if (hub == nullptr) return Trace(movie, "SI_LoadURLStreamBuffer Failed\n");
  // An id with no stream is ignored.
  if (StreamRequest* request = RequestOf(hub, id)) request->LoadBuffer(buffer);
}

void SIInterface::SI_CancelURLStream(MM_Object* movie, unsigned short id) {
  SIInterface* hub = FromMovie(movie);
  if (hub == nullptr) return Trace(movie, "SI_cancelURLStream Failed\n");
  if (StreamRequest* request = RequestOf(hub, id)) request->Terminate();
}

short SIInterface::SI_SeekURLStreamFLV(MM_Object* movie, unsigned short id, unsigned int offset,
                                       FI_NetworkBufferInfo* buffer) {
  Trace(movie, "SI_SeekURLStream\r\n");
  StreamRequest* request = RequestOf(FromMovie(movie), id);
  // Offsets above 0x7FFFFFFF are refused so the cast to int stays nonnegative. For example,
  // 0x80000000 returns 0.
  if (request == nullptr || offset > 0x7FFFFFFFu) return 0;
  return static_cast<short>(request->SeekBuffer(static_cast<int>(offset), buffer));
}

unsigned long SIInterface::SI_FLVGetBytesLoaded(MM_Object* movie, unsigned short id) {
  Trace(movie, "SI_FLVGetBytesLoaded\r\n");
  StreamRequest* request = RequestOf(FromMovie(movie), id);
  // Reports 0 bytes when the stream is not found.
  return request != nullptr ? request->GetBytesLoaded() : 0;
}
