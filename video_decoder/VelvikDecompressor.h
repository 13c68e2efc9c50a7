// The decoder object of an instance: the player's request records turned into frame-level calls.
#pragma once

#include <velvik/Decompress.h>
#include <velvik/VideoCodec.h>

// The virtual form of the instance function table in VideoCodec.h, with the same methods in the
// same order and no instance argument.
class IVideoDecompressor {
 public:
  virtual int CodecSubType(unsigned long selector) = 0;
  virtual int EmbeddedIsKeyFrame(const unsigned char* data, unsigned long size, bool flag) = 0;
  virtual int DecompressFrame(IVideoDecompressDataStruct* request) = 0;
  virtual int BlitTo32(IVideoBlitTo32Struct* blit) = 0;
  virtual int BlitTo32Single(IVideoBlitTo32SingleStruct* blit) = 0;
  virtual int BlitTo16(IVideoBlitTo16Struct* blit) = 0;
  virtual int BlitTo16Single(IVideoBlitTo16SingleStruct* blit) = 0;
  virtual int FlushAfterSeek() = 0;
  virtual int GetFrameDimensions(IVideoDecompressDataStruct* request) = 0;
  virtual ~IVideoDecompressor() = default;
};

class VelvikVideoDecompressor : public IVideoDecompressor {
 public:
  explicit VelvikVideoDecompressor(IAllocator* allocator);
  ~VelvikVideoDecompressor() override;

  void Create(int width, int height);
  void Destroy();

  int CodecSubType(unsigned long selector) override;
  int EmbeddedIsKeyFrame(const unsigned char* data, unsigned long size, bool flag) override;
  int DecompressFrame(IVideoDecompressDataStruct* request) override;
  int BlitTo32(IVideoBlitTo32Struct* blit) override;
  int BlitTo32Single(IVideoBlitTo32SingleStruct* blit) override;
  int BlitTo16(IVideoBlitTo16Struct* blit) override;
  int BlitTo16Single(IVideoBlitTo16SingleStruct* blit) override;
  int FlushAfterSeek() override { return 1; }
  int GetFrameDimensions(IVideoDecompressDataStruct* request) override;

  // Null after a failed open or after Destroy.
  void* Context() const { return mpContext; }

 private:
  // Expects data without the tag byte; DecompressFrame strips it first.
  int DecompressVideo(IVideoDecompressDataStruct* request);

  // Opened by Create and closed by Destroy, which also runs from the destructor.
  void* mpContext = nullptr;  // DecompressContext_t*
  // Handed to DecompressOpen by Create; neither Destroy nor the destructor frees it.
  IAllocator* mpAllocator;
};
