// The codec contract between a decoder library and its host: allocator, broker, component and
// instance function tables, and the player's request records.
//
// On the 64-bit host every word that holds a pointer is pointer-sized (same order as on the
// device); words that hold values stay 32-bit.
#pragma once

#include <cstdint>

#if defined(VELVIK_BUILDING)
#define VELVIK_EXPORT __attribute__((visibility("default")))
#else
#define VELVIK_EXPORT
#endif

// The host's allocator: one word pointing at New, ZeroNew, Delete.
struct IAllocator;
struct IAllocatorFunctions {
  // A block of the size (ZeroNew: zero-filled) or null when memory runs out; Delete frees one.
  void* (*New)(IAllocator*, unsigned long);
  void* (*ZeroNew)(IAllocator*, unsigned long);
  void (*Delete)(IAllocator*, void*);
};
struct IAllocator {
  const IAllocatorFunctions* mpFunctions;
};

struct IGenericComponent;
struct IGenericComponentFunctions;
struct CFFrameworkObject;
struct IRegistrationBroker;
typedef IRegistrationBroker IBroker;

// Makes the component into the last slot: 0, or -2 (slot null) when memory runs out or the table
// slot is not empty.
typedef int (*ComponentCreateFunction)(CFFrameworkObject*, IGenericComponentFunctions**, IGenericComponent**);

struct IRegistrationBrokerFunctions {
  // The host's broker: CreateInstance makes the registered component (0 on success);
  // RegisterComponent binds a creation function (0, or -3 when one is bound already) and
  // ReleaseComponent forgets it.
  int (*CreateInstance)(IBroker*, unsigned long, unsigned long, CFFrameworkObject*, IGenericComponent**);
  void (*mpUnused)();  // never called by a decoder library
  int (*RegisterComponent)(IRegistrationBroker*, unsigned long, unsigned long, unsigned long, ComponentCreateFunction);
  int (*ReleaseComponent)(IRegistrationBroker*, unsigned long, unsigned long);
};
struct IRegistrationBroker {
  const IRegistrationBrokerFunctions* mpFunctions;
};

// Read anew at every use: the host may change the allocator word between calls.
struct CFFrameworkObject {
  IRegistrationBroker* mpBroker;
  IAllocator* mpAllocator;
};

const unsigned long kVideoDecompressorComponentUID = 770;

// The player's per-frame request record (DecompressFrame, GetFrameDimensions): thirteen words and
// a byte on the device; here the data, size-pointer, flag-pointer and pixel words are
// pointer-sized and the others stay 32-bit, in the same order.
struct IVideoDecompressDataStruct {
  uint32_t mReserved0;
  unsigned char* mpData;  // the FLV video tag body
  uint32_t mReserved2;
  uint32_t mDataSize;       // bytes
  uint8_t mNoTagByte;       // non-zero: the data starts with the picture, no FLV tag byte
  uint32_t mSettingsFlags;  // bits 1 to 3: deblocking method; 0 leaves the setting alone
  uint32_t mReserved6;
  uint32_t mReserved7;
  uint32_t mTargetStride;    // bytes per row of the 32-bit target image
  uint32_t* mpHeight;        // in: expected height with a target image; out: height found
  uint32_t* mpWidth;         // same for the width
  uint8_t* mpDecodedByte;    // cleared by DecompressFrame
  uint32_t* mpTargetPixels;  // 32-bit target image, or null
};

// Pixel requests. Coordinates and counts are signed 32-bit; 32-bit pixels are 0xAARRGGBB words.
struct IVideoBlitTo32Struct {
  int32_t mX, mY, mCount;
  uint32_t* mpDest;
};
struct IVideoBlitTo32SingleStruct {
  int32_t mX, mY;
  uint32_t* mpDest;
};
struct IVideoBlitTo16Struct {
  int32_t mX, mY, mCount;
  uint16_t* mpDest;
  int32_t mFormat;
};
struct IVideoBlitTo16SingleStruct {
  int32_t mX, mY;
  uint16_t* mpDest;
  int32_t mFormat;
};

struct IVideoDecompressorComponent;
struct IVideoDecompressorInstance;

struct IVideoDecompressorComponentFunctions {
  // Retain and Release answer the new count; the last Release frees the component.
  int (*Retain)(IVideoDecompressorComponent*);
  int (*Release)(IVideoDecompressorComponent*);
  // A new instance, whatever the codec number, ended with DestroyDecompressor; null for a null
  // component or when memory runs out.
  IVideoDecompressorInstance* (*CreateDecompressor)(IVideoDecompressorComponent*, unsigned long);
  void (*DestroyDecompressor)(IVideoDecompressorComponent*, IVideoDecompressorInstance*);
};
struct IVideoDecompressorComponent {
  const IVideoDecompressorComponentFunctions* mpFunctions;
};

struct IVideoDecompressorInstanceFunctions {
  // 2 (the FLV codec id) for selector 0, else -1.
  int (*CodecSubType)(IVideoDecompressorInstance*, unsigned long);
  // 1 for a key frame, else 0; the data starts with the picture and the flag is ignored.
  int (*EmbeddedIsKeyFrame)(IVideoDecompressorInstance*, const unsigned char*, unsigned long, bool);
  // 1 when decoded (or, for the blits, done), 0 when not; 0 also for a null instance or one whose
  // decoder could not be made.
  int (*DecompressFrame)(IVideoDecompressorInstance*, IVideoDecompressDataStruct*);
  int (*BlitTo32)(IVideoDecompressorInstance*, IVideoBlitTo32Struct*);
  int (*BlitTo32Single)(IVideoDecompressorInstance*, IVideoBlitTo32SingleStruct*);
  int (*BlitTo16)(IVideoDecompressorInstance*, IVideoBlitTo16Struct*);
  int (*BlitTo16Single)(IVideoDecompressorInstance*, IVideoBlitTo16SingleStruct*);
  // Always 0; nothing to flush.
  int (*FlushAfterSeek)(IVideoDecompressorInstance*);
  // 1 with the picture's width and height written through the record, else 0.
  int (*GetFrameDimensions)(IVideoDecompressorInstance*, IVideoDecompressDataStruct*);
};
struct IVideoDecompressorInstance {
  const IVideoDecompressorInstanceFunctions* mpFunctions;
};

extern "C" {
// The one entry a host binds by name: registers the component's creation function (id 770).
VELVIK_EXPORT int RegisterComponents(IRegistrationBroker* broker);
}
