// Kind of the player's image bytes: PNG by its letters (either case), JPEG by its first marker.
#include <cctype>

#include "image/ImageCodecs.h"

int CheckIfPng(const FI_ImageData* data) {
  if (data == nullptr || data->mData == nullptr || data->mCount < 5) return 0;
  const unsigned char* b = data->mData;
  return std::toupper(b[1]) == 'P' && std::toupper(b[2]) == 'N' && std::toupper(b[3]) == 'G' ? 1 : 0;
}

int CheckIfJpeg(const FI_ImageData* data) {
  if (data == nullptr || data->mData == nullptr || data->mCount < 2) return 0;
  return data->mData[0] == 0xFF && data->mData[1] == 0xD8 ? 1 : 0;
}
