// Registration with the host's broker and the component's reference count and table.
#include "Component.h"

// mpFunctions stays null until Initialize points it at the component's own table.
VideoDecompressorComponentBase::VideoDecompressorComponentBase() { mpFunctions = nullptr; }

VideoDecompressorComponentBase::~VideoDecompressorComponentBase() = default;

// Returns the new count; a null component returns 0 and changes nothing.
int VideoDecompressorComponentBase::Retain(IVideoDecompressorComponent* component) {
  if (component == nullptr) return 0;
  auto* self = static_cast<VideoDecompressorComponentBase*>(component);
  return ++self->mRefCount;
}

// At zero the broker, if it offers ReleaseComponent, gets this component's UID, which is read from
// self, so it must come before the delete.
int VideoDecompressorComponentBase::Release(IVideoDecompressorComponent* component) {
  if (component == nullptr) return 0;
  auto* self = static_cast<VideoDecompressorComponentBase*>(component);
  int count = --self->mRefCount;
  if (count == 0) {
    IRegistrationBroker* broker = self->mpFramework ? self->mpFramework->mpBroker : nullptr;
    if (broker != nullptr && broker->mpFunctions && broker->mpFunctions->ReleaseComponent)
      broker->mpFunctions->ReleaseComponent(broker, self->GetUID(), 0);
    delete self;
  }
  return count;
}

// The table holds the static entry points, and mpFunctions points into this object, so the table
// lives exactly as long as the component.
int VideoDecompressorComponentVelvik::Initialize(CFFrameworkObject* framework) {
  mpFramework = framework;
  mTable.Retain = &Retain;
  mTable.Release = &Release;
  mTable.CreateDecompressor = &CreateDecompressor;
  mTable.DestroyDecompressor = &DestroyDecompressor;
  mpFunctions = &mTable;
  return 0;
}

int VideoDecompressorComponentVelvik::CreateComponentInstance(CFFrameworkObject* framework,
                                                              IGenericComponentFunctions** functions,
                                                              IGenericComponent** result) {
  // *result is cleared first, so each failure below leaves it null when one is given; a non-null
  // *functions is refused with -2.
  if (result != nullptr) *result = nullptr;
  if (functions != nullptr && *functions != nullptr) return -2;
  if (result == nullptr || framework == nullptr) return -2;
  // Memory comes from the framework's allocator; a null allocation or a failed Initialize both
  // return -2.
  auto* component = new (framework->mpAllocator) VideoDecompressorComponentVelvik;
  if (component == nullptr) return -2;
  if (component->Initialize(framework) < 0) {
    delete component;
    return -2;
  }
  *result = reinterpret_cast<IGenericComponent*>(static_cast<IVideoDecompressorComponent*>(component));
  return 0;
}

IVideoDecompressorInstance* VideoDecompressorComponentVelvik::CreateDecompressor(IVideoDecompressorComponent* component,
                                                                                 unsigned long) {
  if (component == nullptr) return nullptr;
  auto* self = static_cast<VideoDecompressorComponentBase*>(component);
  // Without a framework the allocator passed is null; the unsigned long argument is ignored.
  IAllocator* allocator = self->Framework() ? self->Framework()->mpAllocator : nullptr;
  auto* instance = new (allocator) VideoDecompressorInstanceVelvik;
  if (instance == nullptr) return nullptr;
  if (instance->Initialize(self) < 0) {
    delete instance;
    return nullptr;
  }
  return instance;
}

void VideoDecompressorComponentVelvik::DestroyDecompressor(IVideoDecompressorComponent*,
                                                           IVideoDecompressorInstance* instance) {
  if (instance == nullptr) return;
  // Deleted through VideoDecompressorInstanceBase; the component argument is ignored.
  delete static_cast<VideoDecompressorInstanceBase*>(instance);
}

extern "C" VELVIK_EXPORT int RegisterComponents(IRegistrationBroker* broker) {
  // Returns -3 when the broker has no RegisterComponent; otherwise it returns the broker's result
  // after registering CreateComponentInstance as the factory for the component UID.
  if (broker == nullptr || broker->mpFunctions == nullptr || broker->mpFunctions->RegisterComponent == nullptr)
    return -3;
  return broker->mpFunctions->RegisterComponent(broker, kVideoDecompressorComponentUID, 0, 0,
                                                &VideoDecompressorComponentVelvik::CreateComponentInstance);
}
