// Video decompressor entries: one library object per FLV codec id, shared by its instances
// through a use count.
#include <new>

#include "library/SIInterface.h"
#include "loaders/VideoDecompressorLibrary.h"

namespace {
// Holds one library object per supported codec. A null slot means no library is loaded for that
// codec.
PlatformDynamicLibrary_VideoDecompressor* gSlots[3] = {nullptr, nullptr, nullptr};

// Only codecs 2, 4 and 7 have slots; any other codec gives -1 and is refused by both entries.
int SlotIndex(unsigned long codec) {
  switch (codec) {
    case 2: return 0;
    case 4: return 1;
    case 7: return 2;
    default: return -1;
  }
}
}  // namespace

PlatformDynamicLibrary_VideoDecompressor* VideoDecompressorSlot(unsigned long codec) {
  int i = SlotIndex(codec);
  return i >= 0 ? gSlots[i] : nullptr;
}

void SIInterface::SI_FLVStatus(MM_Object*, const char*) {}

IVideoDecompressorInstance* SIInterface::SI_NativeVideoCreateDecompressor(MM_Object*, void* allocator,
                                                                          unsigned long codec) {
  int i = SlotIndex(codec);
  if (i < 0) return nullptr;
  PlatformDynamicLibrary_VideoDecompressor* library = gSlots[i];
  if (library != nullptr) {
    // The caller's allocator is attached only for the creation below and is cleared again once the
    // instance exists.
    library->mFramework.mpAllocator = static_cast<IAllocator*>(allocator);
    ++library->mUseCount;
  } else {
    library = new (std::nothrow) PlatformDynamicLibrary_VideoDecompressor(codec, static_cast<IAllocator*>(allocator));
    if (library == nullptr) return nullptr;
    // A library that fails to initialise is deleted and not stored, so the slot stays null.
    if (library->Initialize() != 1) {
      delete library;  // nothing kept: the next request starts again
      return nullptr;
    }
    gSlots[i] = library;
    // The first user of a newly loaded library sets the count to 1.
    library->mUseCount = 1;
  }
  IVideoDecompressorComponent* component = library->mComponent;
  IVideoDecompressorInstance* instance = component->mpFunctions->CreateDecompressor(component, codec);
  library->mFramework.mpAllocator = nullptr;
  return instance;
}

void SIInterface::SI_NativeVideoDestroyDecompressor(MM_Object*, IVideoDecompressorInstance* instance) {
  if (instance == nullptr || instance->mpFunctions == nullptr) return;
  // The slot is found from the instance's own codec subtype, so destruction needs no codec
  // argument.
  int i = SlotIndex(static_cast<unsigned long>(instance->mpFunctions->CodecSubType(instance, 0)));
  if (i < 0 || gSlots[i] == nullptr) return;
  PlatformDynamicLibrary_VideoDecompressor* library = gSlots[i];
  if (library->mComponent != nullptr)
    library->mComponent->mpFunctions->DestroyDecompressor(library->mComponent, instance);
  // When the last instance goes, the library is released and its slot cleared. The next create
  // then loads a library afresh.
  if (--library->mUseCount == 0) {
    library->DoReleaseAction();
    gSlots[i] = nullptr;
  }
}
