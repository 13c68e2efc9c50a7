// The player's records for device text, image decoding, fills and blits: only the fields the
// layer reads, at the player's positions (pointer-sized where a pointer is held).
#pragma once
#include <cstddef>
#include <cstdint>

#include "SIPlayerInterface.h"

// ---- Device text ----

// The font to create: its first word points to the family name (read as 16-bit units).
struct FI_FontInfo {
  const FI_Text* mName;
};

struct FI_TextInfo {
  int16_t mX;
  int16_t mY;
  int16_t mClipLeft;
  int16_t mClipRight;  // exclusive
  int16_t mClipTop;
  int16_t mClipBottom;  // exclusive
  uint8_t mReserved12;
  uint8_t mRed;
  uint8_t mGreen;
  uint8_t mBlue;
  uint8_t mReserved16[2];
  int16_t mAngle;  // degrees
};
static_assert(offsetof(FI_TextInfo, mRed) == 13, "colour at byte 13");
static_assert(offsetof(FI_TextInfo, mAngle) == 18, "angle at byte 18");

// ---- Image decoding ----

struct FI_ImageData {
  const unsigned char* mData;
  unsigned long mCount;
};

struct FI_ImageInfo {
  uint16_t mWidth;
  uint16_t mHeight;
  uint16_t mAlpha;
};

// Where the player wants the pixels: format 4 ARGB32, 3 RGB 5-6-5, 2 RGB 5-5-5, 0 RGB 4-4-4.
struct FI_DecodeImageInfo {
  uint32_t mStride;  // bytes
  unsigned char* mPixels;
  uint16_t mFormat;
};
enum { kFI_ImageARGB32 = 4, kFI_ImageRGB565 = 3, kFI_ImageRGB555 = 2, kFI_ImageRGB444 = 0 };

// The player's image callbacks (callback table kSICallbacksImage).
struct SI_ImageCallbacks {
  FI_DecodeImageInfo* (*SizeKnown)(SI_PlayerObject* player, unsigned long id, FI_ImageInfo* info);
  void (*Done)(SI_PlayerObject* player, unsigned long id, int status);  // 0 decoded, 1 failed
};
enum { kSIImageDecoded = 0, kSIImageFailed = 1 };

// ---- Fills and blits ----

struct FI_FillOp {
  int16_t mLeft;
  int16_t mRight;  // exclusive
  int16_t mTop;
  int16_t mBottom;    // exclusive
  uint8_t mColor[4];  // B, G, R, A
  unsigned char* mPixels;
  int32_t mStride;  // bytes
  int32_t mFormat;  // 8: 32-bit, 2: RGB 5-6-5
  int32_t mBlend;   // non-zero: blend when alpha is not 255
};
enum { kFI_Fill32 = 8, kFI_Fill565 = 2 };

// The colour transform the blit reads, at byte 32 of the record it is handed.
struct FI_BlitColorTransform {
  uint8_t mReserved[32];
  uint32_t mFlags;       // bit 0 per-pixel alpha, bit 1 colour transform, bit 2 not on the colour bytes
  int16_t mMultiply[4];  // 8.8, per pixel byte
  int16_t mAdd[4];
};
static_assert(offsetof(FI_BlitColorTransform, mFlags) == 32, "flags at byte 32");
static_assert(offsetof(FI_BlitColorTransform, mAdd) == 44, "offsets at byte 44");
enum { kFI_BlitSourceAlpha = 1, kFI_BlitColorTransform = 2, kFI_BlitNoColorBytes = 4 };

struct FI_BlitOp {
  uint32_t mReserved0;
  unsigned char* mSrcPixels;
  int32_t mSrcStride;
  int32_t mSrcX;    // 16.16
  int32_t mSrcY;    // 16.16
  int32_t mStepX;   // 16.16 per destination pixel
  int32_t mStepY;   // 16.16 per destination row
  int16_t mCheckA;  // both must be positive
  int16_t mCheckB;
  unsigned char* mDstPixels;
  int32_t mDstX;
  int32_t mDstY;
  int32_t mDstStride;
  int16_t mDstWidth;
  int16_t mDstHeight;
  const FI_BlitColorTransform* mTransform;
};

// What CanBlit reads: words 0 to 6 and 13.
struct FI_BlitTransformation {
  int32_t mWords[14];
};
