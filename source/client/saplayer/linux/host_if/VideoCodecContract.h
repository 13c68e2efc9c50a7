// The codec contract as the layer sees it: plain tables of functions behind one-word
// interfaces, the allocator the decoder takes all its memory from, and the broker a decoder
// library registers its component with.
#pragma once

struct IAllocator;
struct IRegistrationBroker;
struct IVideoDecompressorComponent;
struct IVideoDecompressorInstance;
struct CFFrameworkObject;
typedef void IGenericComponent;
typedef void IGenericComponentFunctions;
typedef IRegistrationBroker IBroker;

struct IAllocatorFunctions {
  void* (*New)(IAllocator*, unsigned long size);
  void* (*ZeroNew)(IAllocator*, unsigned long size);
  void (*Delete)(IAllocator*, void* block);
};
struct IAllocator {
  const IAllocatorFunctions* mFunctions;
};

// Both words are read by the component each time it needs them.
struct CFFrameworkObject {
  IRegistrationBroker* mBroker;
  IAllocator* mAllocator;
};

typedef int (*CFCreateComponentFn)(CFFrameworkObject*, IGenericComponentFunctions**, IGenericComponent**);

struct IRegistrationBrokerFunctions {
  int (*CreateInstance)(IBroker*, unsigned long, unsigned long, CFFrameworkObject*, IGenericComponent**);
  void* Reserved;
  int (*RegisterComponent)(IRegistrationBroker*, unsigned long, unsigned long, unsigned long, CFCreateComponentFn);
  int (*ReleaseComponent)(IRegistrationBroker*, unsigned long, unsigned long);
};
struct IRegistrationBroker {
  const IRegistrationBrokerFunctions* mFunctions;
};

struct IVideoDecompressorComponentFunctions {
  int (*Retain)(IVideoDecompressorComponent*);
  int (*Release)(IVideoDecompressorComponent*);
  IVideoDecompressorInstance* (*CreateDecompressor)(IVideoDecompressorComponent*, unsigned long codec);
  void (*DestroyDecompressor)(IVideoDecompressorComponent*, IVideoDecompressorInstance*);
};
struct IVideoDecompressorComponent {
  const IVideoDecompressorComponentFunctions* mFunctions;
};

// Only the first entry is the layer's concern; the player calls the rest.
struct IVideoDecompressorInstanceFunctions {
  int (*CodecSubType)(IVideoDecompressorInstance*, unsigned long selector);
  void* PlayerEntries[8];
};
struct IVideoDecompressorInstance {
  const IVideoDecompressorInstanceFunctions* mFunctions;
};

typedef int (*RegisterComponentsFn)(IRegistrationBroker*);
