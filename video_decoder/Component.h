// The component and decoder-instance objects behind the host's function tables.
#pragma once

#include <velvik/VideoCodec.h>
#include "Allocator.h"

// Only pointers to this type are held here (mpDecoder, DecoderOf), so a forward declaration is
// enough.
class IVideoDecompressor;

// Layout: virtual table, the interface word (pointing at mTable), count, framework, table.
class VideoDecompressorComponentBase : public CFBase, public IVideoDecompressorComponent {
 public:
  VideoDecompressorComponentBase();
  virtual ~VideoDecompressorComponentBase();
  virtual int Initialize(CFFrameworkObject* framework) = 0;
  virtual unsigned long GetUID() const = 0;

  // Retain and Release are static and take the interface pointer rather than this, so they can be
  // stored as plain function pointers in a table such as mTable.
  static int Retain(IVideoDecompressorComponent* component);
  static int Release(IVideoDecompressorComponent* component);

  CFFrameworkObject* Framework() const { return mpFramework; }

 protected:
  int32_t mRefCount = 0;
  CFFrameworkObject* mpFramework = nullptr;
  // The table is zero-initialized, so every entry is null until something assigns it.
  IVideoDecompressorComponentFunctions mTable = {};
};

class VideoDecompressorComponentVelvik : public VideoDecompressorComponentBase {
 public:
  int Initialize(CFFrameworkObject* framework) override;
  // The UID is a fixed constant, the same for every object of this class.
  unsigned long GetUID() const override { return kVideoDecompressorComponentUID; }

  // The new component is returned through result, and its function table through functions.
  static int CreateComponentInstance(CFFrameworkObject* framework, IGenericComponentFunctions** functions,
                                     IGenericComponent** result);
  // Decoder instances are created and destroyed through the component's interface pointer, not
  // through a member call.
  static IVideoDecompressorInstance* CreateDecompressor(IVideoDecompressorComponent* component, unsigned long codec);
  static void DestroyDecompressor(IVideoDecompressorComponent* component, IVideoDecompressorInstance* instance);
};

class VideoDecompressorInstanceBase : public CFBase, public IVideoDecompressorInstance {
 public:
  VideoDecompressorInstanceBase();
  virtual int Initialize(VideoDecompressorComponentBase* component) = 0;
  virtual ~VideoDecompressorInstanceBase();
};

// Layout: virtual table, interface word, component (not retained), table, decoder.
class VideoDecompressorInstanceVelvik : public VideoDecompressorInstanceBase {
 public:
  int Initialize(VideoDecompressorComponentBase* component) override;
  ~VideoDecompressorInstanceVelvik() override;

 private:
  // Turns the interface pointer that a table entry receives back into the owning object; DecoderOf
  // reads mpDecoder through it.
  static VideoDecompressorInstanceVelvik* From(IVideoDecompressorInstance* instance);
  static IVideoDecompressor* DecoderOf(IVideoDecompressorInstance* instance);

  // Every handler is static and takes the instance's interface pointer first, matching the shape
  // of an entry in mTable.
  static int CodecSubType(IVideoDecompressorInstance*, unsigned long selector);
  static int EmbeddedIsKeyFrame(IVideoDecompressorInstance*, const unsigned char*, unsigned long, bool);
  static int DecompressFrame(IVideoDecompressorInstance*, IVideoDecompressDataStruct*);
  static int BlitTo32(IVideoDecompressorInstance*, IVideoBlitTo32Struct*);
  static int BlitTo32Single(IVideoDecompressorInstance*, IVideoBlitTo32SingleStruct*);
  static int BlitTo16(IVideoDecompressorInstance*, IVideoBlitTo16Struct*);
  static int BlitTo16Single(IVideoDecompressorInstance*, IVideoBlitTo16SingleStruct*);
  static int FlushAfterSeek(IVideoDecompressorInstance*);
  static int GetFrameDimensions(IVideoDecompressorInstance*, IVideoDecompressDataStruct*);

  // The instance holds no reference on its component, so the component must stay alive as long as
  // the instance does.
  VideoDecompressorComponentBase* mpComponent = nullptr;
  IVideoDecompressorInstanceFunctions mTable = {};
  // The decoder pointer stays null until set, so code reading it through DecoderOf must allow for
  // null.
  IVideoDecompressor* mpDecoder = nullptr;
};
