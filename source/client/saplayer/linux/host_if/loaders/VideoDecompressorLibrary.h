// One decoder library per FLV codec id, bound through a mini broker; and the process-wide
// slots that hold them.
#pragma once
#include "loaders/DynamicLibrary.h"

// The broker record a library registers its one creation function with.
struct CFMiniBrokerRecord {
  IRegistrationBroker mInterface;             // points at mTable
  IRegistrationBrokerFunctions mTable;        // CreateInstance, null, RegisterComponent, ReleaseComponent
  ComponentCreateFunction mCreate = nullptr;  // the registered creation function
};

class CFMiniBroker {
 public:
  static int CreateInstance(IBroker* broker, unsigned long, unsigned long, CFFrameworkObject* framework,
                            IGenericComponent** component);
  static int RegisterComponent(IRegistrationBroker* broker, unsigned long, unsigned long, unsigned long,
                               ComponentCreateFunction create);
  static int ReleaseComponent(IRegistrationBroker* broker, unsigned long, unsigned long);
};

class PlatformDynamicLibrary_VideoDecompressor : public PlatformDynamicLibrary_Entanglement {
 public:
  PlatformDynamicLibrary_VideoDecompressor(unsigned long codec, IAllocator* allocator);
  ~PlatformDynamicLibrary_VideoDecompressor() override;

  // 1 when the library is open, registered and its component created and retained.
  int Initialize();
  int Terminate();
  // Releases the component; the library itself stays open.
  int PlatformUnload() override;
  const char* GetDllName() const override;

  IVideoDecompressorComponent* mComponent = nullptr;
  unsigned long mCodec;
  CFFrameworkObject mFramework;
  CFMiniBrokerRecord mBroker;
  const char* mNames[3] = {nullptr, nullptr, nullptr};  // codec ids 2, 4, 7
};

// The library object of an FLV codec id (2, 4 or 7), or null.
PlatformDynamicLibrary_VideoDecompressor* VideoDecompressorSlot(unsigned long codec);
