// Decoder library objects: binding through the mini broker, and releasing the component when
// the last instance goes. A decoder library once opened is never closed.
#include "loaders/VideoDecompressorLibrary.h"

namespace {
// Parallel arrays: the codec id at index i selects the library name at the same index. For
// example, codec 4 is index 1, giving "libon2.so".
const unsigned long kCodecs[3] = {2, 4, 7};
const char* const kCodecNames[3] = {"libvelvik.so", "libon2.so", ""};

// mInterface is the record's first member, so the interface pointer a library receives is the
// record's own address. This cast depends on that layout.
CFMiniBrokerRecord* Record(IRegistrationBroker* broker) { return reinterpret_cast<CFMiniBrokerRecord*>(broker); }
}  // namespace

// The instance comes from the single registered creation function. The functions slot it fills is
// local and is dropped afterwards.
int CFMiniBroker::CreateInstance(IBroker* broker, unsigned long, unsigned long, CFFrameworkObject* framework,
                                 IGenericComponent** component) {
  if (broker == nullptr || Record(broker)->mCreate == nullptr) return -3;
  IGenericComponentFunctions* functions = nullptr;
  return Record(broker)->mCreate(framework, &functions, component);
}

// One registration at a time: while a creation function stands, a second one is refused with -3.
int CFMiniBroker::RegisterComponent(IRegistrationBroker* broker, unsigned long, unsigned long, unsigned long,
                                    ComponentCreateFunction create) {
  if (broker == nullptr || Record(broker)->mCreate != nullptr) return -3;
  Record(broker)->mCreate = create;
  return 0;
}

// Clearing the function lets a later RegisterComponent succeed again.
int CFMiniBroker::ReleaseComponent(IRegistrationBroker* broker, unsigned long, unsigned long) {
  if (broker == nullptr || Record(broker)->mCreate == nullptr) return -3;
  Record(broker)->mCreate = nullptr;
  return 0;
}

PlatformDynamicLibrary_VideoDecompressor::PlatformDynamicLibrary_VideoDecompressor(unsigned long codec,
                                                                                   IAllocator* allocator)
    : mCodec(codec) {
  mBroker.mTable = {CFMiniBroker::CreateInstance, nullptr, CFMiniBroker::RegisterComponent,
                    CFMiniBroker::ReleaseComponent};
  mBroker.mInterface.mpFunctions = &mBroker.mTable;
  mFramework.mpBroker = &mBroker.mInterface;
  mFramework.mpAllocator = allocator;
}

PlatformDynamicLibrary_VideoDecompressor::~PlatformDynamicLibrary_VideoDecompressor() { Terminate(); }

// Linear search over the codec ids. The name comes from mNames, which is null before Initialize
// fills it and after PlatformUnload clears it, so the result is null then and for unknown ids.
const char* PlatformDynamicLibrary_VideoDecompressor::GetDllName() const {
  for (int i = 0; i < 3; ++i) {
    if (kCodecs[i] == mCodec) return mNames[i];
  }
  return nullptr;
}

int PlatformDynamicLibrary_VideoDecompressor::Initialize() {
  // All names are refilled on the first call and after PlatformUnload has cleared them.
  if (mNames[0] == nullptr || mNames[1] == nullptr || mNames[2] == nullptr) {
    for (int i = 0; i < 3; ++i) mNames[i] = kCodecNames[i];
  }
  // A call made while a component is still held returns 0 and changes nothing.
  if (mComponent != nullptr) return 0;
  mFramework.mpBroker = &mBroker.mInterface;
  if (PlatformDynamicLibrary_Entanglement::Initialize() == 0) return 0;
  // Only the call that finds the count at 0 opens the library. Later calls reuse the handle that
  // is already open.
  if (mLoadCount++ == 0 && PlatformLoad() != 1) return 0;
  // The library's RegisterComponents is expected to call back into
  // CFMiniBroker::RegisterComponent, which stores the creation function that the next step uses.
  if (RegisterComponents(&mBroker.mInterface) != 0) return 0;
  IGenericComponent* component = nullptr;
  if (CreateComponentInstance(&mFramework, nullptr, &component) != 0 || component == nullptr) return 0;
  mComponent = reinterpret_cast<IVideoDecompressorComponent*>(component);
  // This retain is balanced by the Release in PlatformUnload.
  mComponent->mpFunctions->Retain(mComponent);
  return 1;
}

int PlatformDynamicLibrary_VideoDecompressor::Terminate() {
  // However high the count has risen, it drops to zero and the component is released once.
  if (mLoadCount != 0) {
    mLoadCount = 0;
    PlatformUnload();
  }
  mFramework.mpAllocator = nullptr;
  return 1;
}

int PlatformDynamicLibrary_VideoDecompressor::PlatformUnload() {
  IVideoDecompressorComponent* component = mComponent;
  if (component != nullptr) component->mpFunctions->Release(component);
  mComponent = nullptr;
  // Clearing the names makes GetDllName answer null until Initialize refills them. The library
  // handle itself is left open.
  for (const char*& name : mNames) name = nullptr;
  return component != nullptr ? 1 : 0;
}
