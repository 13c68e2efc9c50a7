// The decoder instance: its nine table entries forward to the decoder object it owns.
#include <new>

#include "Component.h"
#include "VelvikDecompressor.h"

VideoDecompressorInstanceBase::VideoDecompressorInstanceBase() { mpFunctions = nullptr; }

VideoDecompressorInstanceBase::~VideoDecompressorInstanceBase() = default;

int VideoDecompressorInstanceVelvik::Initialize(VideoDecompressorComponentBase* component) {
  mpComponent = component;
  mTable = {&CodecSubType,   &EmbeddedIsKeyFrame, &DecompressFrame,
            &BlitTo32,       &BlitTo32Single,     &BlitTo16,
            &BlitTo16Single, &FlushAfterSeek,     &GetFrameDimensions};
  mpFunctions = &mTable;
  IAllocator* allocator = component->Framework() ? component->Framework()->mpAllocator : nullptr;
  void* block = IAllocator_Malloc(allocator, sizeof(VelvikVideoDecompressor));
  if (block == nullptr) return -2;
  mpDecoder = new (block) VelvikVideoDecompressor(allocator);
  return 0;
}

VideoDecompressorInstanceVelvik::~VideoDecompressorInstanceVelvik() {
  if (mpDecoder != nullptr) {
    mpDecoder->~IVideoDecompressor();
    IAllocator_Free(mpDecoder);
  }
}

VideoDecompressorInstanceVelvik* VideoDecompressorInstanceVelvik::From(
    IVideoDecompressorInstance* instance) {
  return static_cast<VideoDecompressorInstanceVelvik*>(
      static_cast<VideoDecompressorInstanceBase*>(instance));
}

IVideoDecompressor* VideoDecompressorInstanceVelvik::DecoderOf(
    IVideoDecompressorInstance* instance) {
  return instance == nullptr ? nullptr : From(instance)->mpDecoder;
}

int VideoDecompressorInstanceVelvik::CodecSubType(IVideoDecompressorInstance* i, unsigned long s) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->CodecSubType(s) : 0;
}

int VideoDecompressorInstanceVelvik::EmbeddedIsKeyFrame(IVideoDecompressorInstance* i,
                                                        const unsigned char* data,
                                                        unsigned long size, bool flag) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->EmbeddedIsKeyFrame(data, size, flag) : 0;
}

int VideoDecompressorInstanceVelvik::DecompressFrame(IVideoDecompressorInstance* i,
                                                     IVideoDecompressDataStruct* r) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->DecompressFrame(r) : 0;
}

int VideoDecompressorInstanceVelvik::BlitTo32(IVideoDecompressorInstance* i,
                                              IVideoBlitTo32Struct* b) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->BlitTo32(b) : 0;
}

int VideoDecompressorInstanceVelvik::BlitTo32Single(IVideoDecompressorInstance* i,
                                                    IVideoBlitTo32SingleStruct* b) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->BlitTo32Single(b) : 0;
}

int VideoDecompressorInstanceVelvik::BlitTo16(IVideoDecompressorInstance* i,
                                              IVideoBlitTo16Struct* b) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->BlitTo16(b) : 0;
}

int VideoDecompressorInstanceVelvik::BlitTo16Single(IVideoDecompressorInstance* i,
                                                    IVideoBlitTo16SingleStruct* b) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->BlitTo16Single(b) : 0;
}

// The table answers 0 here without asking the decoder (whose own answer is 1).
int VideoDecompressorInstanceVelvik::FlushAfterSeek(IVideoDecompressorInstance*) { return 0; }

int VideoDecompressorInstanceVelvik::GetFrameDimensions(IVideoDecompressorInstance* i,
                                                        IVideoDecompressDataStruct* r) {
  IVideoDecompressor* d = DecoderOf(i);
  return d ? d->GetFrameDimensions(r) : 0;
}
