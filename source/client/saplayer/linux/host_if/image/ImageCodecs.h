// PNG and JPEG reading from the player's bytes: kind tests, header sizes and decoding into
// the player's pixel formats. Each answers 1 on success, 0 otherwise.
#pragma once

#include "SIPlayerGraphics.h"

int CheckIfPng(const FI_ImageData* data);
int CheckIfJpeg(const FI_ImageData* data);
int GetPngInfo(const FI_ImageData* data, FI_ImageInfo* info);
int GetJpegInfo(const FI_ImageData* data, FI_ImageInfo* info);
int DecodePngImage(const FI_ImageData* data, FI_DecodeImageInfo* target);
int DecodeJpegImage(const FI_ImageData* data, FI_DecodeImageInfo* target);
