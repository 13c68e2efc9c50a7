// Image decoding entries: queue and cancel requests of the hub's image decoder.
#include "image/ImageDecoder.h"
#include "library/SIInterface.h"

short SIInterface::SI_GetImageInfo(MM_Object* movie, unsigned long id, const FI_ImageData* data) {
  Trace(movie, "SI_GetImageInfo\r\n");
  SIInterface* hub = FromMovie(movie);
  // Answers 0 when the movie has no hub or the hub has no decoder; otherwise the decoder's answer
  // is passed through.
  if (hub == nullptr || hub->mImageDecoder == nullptr) return 0;
  return hub->mImageDecoder->HandleImageInfoRequest(id, data);
}

short SIInterface::SI_CancelImageRequest(MM_Object* movie, unsigned long id) {
  Trace(movie, "SI_CancelImageRequest\r\n");
  SIInterface* hub = FromMovie(movie);
  if (hub == nullptr || hub->mImageDecoder == nullptr) return 0;
  // The same two checks as for the info request; the cancel answer comes from the decoder.
  return hub->mImageDecoder->CancelImageRequest(id);
}
