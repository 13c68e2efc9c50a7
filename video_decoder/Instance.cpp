// The decoder instance: its nine table entries forward to the decoder object it owns.
#include <new>

#include "Component.h"
#include "VelvikDecompressor.h"

VideoDecompressorInstanceBase::VideoDecompressorInstanceBase() { mpFunctions = nullptr; }

VideoDecompressorInstanceBase::~VideoDecompressorInstanceBase() = default;

// Stores the component, fills the nine-entry table in a fixed order and publishes it through
// mpFunctions, then builds the decoder in memory from the framework's allocator; the allocator is
// null when the component has no framework. It returns -2 when that memory cannot be had, and 0
// otherwise.
int VideoDecompressorInstanceVelvik::Initialize(VideoDecompressorComponentBase* component) {
  mpComponent = component;
  mTable = {&CodecSubType, &EmbeddedIsKeyFrame, &DecompressFrame, &BlitTo32,          &BlitTo32Single,
            &BlitTo16,     &BlitTo16Single,     &FlushAfterSeek,  &GetFrameDimensions};
  mpFunctions = &mTable;
  IAllocator* allocator = component->Framework() ? component->Framework()->mpAllocator : nullptr;
  void* block = IAllocator_Malloc(allocator, sizeof(VelvikVideoDecompressor));
  if (block == nullptr) return -2;
  // Placement new leaves ownership with the allocator, so the destructor must run the destructor
  // explicitly and give the block back with IAllocator_Free rather than use delete.
  mpDecoder = new (block) VelvikVideoDecompressor(allocator);
  return 0;
}

// Undoes Initialize in reverse order: the destructor runs first, then the memory is freed.
VideoDecompressorInstanceVelvik::~VideoDecompressorInstanceVelvik() {
  if (mpDecoder != nullptr) {
    mpDecoder->~IVideoDecompressor();
    IAllocator_Free(mpDecoder);
  }
}

// The cast goes through VideoDecompressorInstanceBase because the interface pointer is that base's
// subobject. static_cast checks nothing at run time, so the pointer must really come from a
// VideoDecompressorInstanceVelvik.
VideoDecompressorInstanceVelvik* VideoDecompressorInstanceVelvik::From(IVideoDecompressorInstance* instance) {
  return static_cast<VideoDecompressorInstanceVelvik*>(static_cast<VideoDecompressorInstanceBase*>(instance));
}

// A null instance yields a null decoder, which Forward turns into the answer 0.
IVideoDecompressor* VideoDecompressorInstanceVelvik::DecoderOf(IVideoDecompressorInstance* instance) {
  return instance == nullptr ? nullptr : From(instance)->mpDecoder;
}

namespace {
// Forwards a table entry to the decoder's method; 0 without an instance or a decoder.
template <typename... Args>
int Forward(IVideoDecompressor* decoder, int (IVideoDecompressor::*method)(Args...), Args... args) {
  // Args is deduced from the member pointer and from the arguments alike, so each caller must pass
  // values of exactly the method's parameter types or the call fails to compile.
  return decoder ? (decoder->*method)(args...) : 0;
}
}  // namespace

// Each table entry below looks up the decoder of the instance it is given and passes its arguments
// on unchanged.
int VideoDecompressorInstanceVelvik::CodecSubType(IVideoDecompressorInstance* i, unsigned long s) {
  return Forward(DecoderOf(i), &IVideoDecompressor::CodecSubType, s);
}

int VideoDecompressorInstanceVelvik::EmbeddedIsKeyFrame(IVideoDecompressorInstance* i, const unsigned char* data,
                                                        unsigned long size, bool flag) {
  return Forward(DecoderOf(i), &IVideoDecompressor::EmbeddedIsKeyFrame, data, size, flag);
}

int VideoDecompressorInstanceVelvik::DecompressFrame(IVideoDecompressorInstance* i, IVideoDecompressDataStruct* r) {
  return Forward(DecoderOf(i), &IVideoDecompressor::DecompressFrame, r);
}

int VideoDecompressorInstanceVelvik::BlitTo32(IVideoDecompressorInstance* i, IVideoBlitTo32Struct* b) {
  return Forward(DecoderOf(i), &IVideoDecompressor::BlitTo32, b);
}

int VideoDecompressorInstanceVelvik::BlitTo32Single(IVideoDecompressorInstance* i, IVideoBlitTo32SingleStruct* b) {
  return Forward(DecoderOf(i), &IVideoDecompressor::BlitTo32Single, b);
}

int VideoDecompressorInstanceVelvik::BlitTo16(IVideoDecompressorInstance* i, IVideoBlitTo16Struct* b) {
  return Forward(DecoderOf(i), &IVideoDecompressor::BlitTo16, b);
}

int VideoDecompressorInstanceVelvik::BlitTo16Single(IVideoDecompressorInstance* i, IVideoBlitTo16SingleStruct* b) {
  return Forward(DecoderOf(i), &IVideoDecompressor::BlitTo16Single, b);
}

// The table answers 0 here without asking the decoder (whose own answer is 1).
int VideoDecompressorInstanceVelvik::FlushAfterSeek(IVideoDecompressorInstance*) { return 0; }

int VideoDecompressorInstanceVelvik::GetFrameDimensions(IVideoDecompressorInstance* i, IVideoDecompressDataStruct* r) {
  return Forward(DecoderOf(i), &IVideoDecompressor::GetFrameDimensions, r);
}
