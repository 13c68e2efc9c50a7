// PNG and JPEG reading from the player's bytes: kind tests, header sizes and decoding into
// the player's pixel formats. Each answers 1 on success, 0 otherwise.
#pragma once
#include <cstdint>

#include "SIPlayerGraphics.h"

// What the decode of one picture may cost, the target the player makes for the size it is told
// (at most four bytes a pixel) included: the size step refuses a picture past it, as the decode
// does.
const uint64_t kMaxImageDecodeBytes = uint64_t{512} << 20;
const uint64_t kImageTargetPixelBytes = 4;

int CheckIfPng(const FI_ImageData* data);
int CheckIfJpeg(const FI_ImageData* data);
int GetPngInfo(const FI_ImageData* data, FI_ImageInfo* info);
int GetJpegInfo(const FI_ImageData* data, FI_ImageInfo* info);
int DecodePngImage(const FI_ImageData* data, FI_DecodeImageInfo* target);
int DecodeJpegImage(const FI_ImageData* data, FI_DecodeImageInfo* target);
