// Software fills and scaled, blended blits into the player's bitmaps (the device has no blit
// engine for the player), and the bitmap row sizes of its pixel formats.
#pragma once
#include <cstdint>

#include "SIPlayerGraphics.h"
#include "blit/PixelRows.h"

// 0 when filled or when there is nothing to fill; 1 for a format other than 32-bit and 5-6-5.
// The row kernels are the fastest this processor runs unless a caller names others.
short FillBitmap(const FI_FillOp& op, const PixelRows& rows = ChosenPixelRows());
// Nearest-pixel scaled copy or blend of 32-bit pixels; a negative source start is set to 0
// in the record.
void BlitBitmap(FI_BlitOp& op, const PixelRows& rows = ChosenPixelRows());
// 0 only for the transformations the player may hand over; 1 otherwise.
short CanBlitTransformation(const FI_BlitTransformation& t);
// Row bytes of a bitmap of the format and width; -1 for unknown formats.
int64_t BitmapRowBytes(int format, int64_t width);
