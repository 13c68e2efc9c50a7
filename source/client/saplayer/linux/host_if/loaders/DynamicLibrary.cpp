// Loading base classes: use count, dlopen by name, registration and component creation.
#include "loaders/DynamicLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "pxos/FileSystem.h"

void FL_ReferenceCountedObject::DoReleaseAction() { delete this; }

PlatformDynamicLibrary::~PlatformDynamicLibrary() { delete[] mName; }

int PlatformDynamicLibrary::PlatformLoad() {
  mHandle = mName != nullptr ? pxos::Dlopen(mName, RTLD_NOW) : nullptr;
  if (mHandle == nullptr) {
    const char* why = dlerror();
    printf("error :%s\n", why != nullptr ? why : "");
    return 0;
  }
  return 1;
}

int PlatformDynamicLibrary::PlatformUnload() {
  if (mHandle == nullptr) return 0;
  dlclose(mHandle);
  mHandle = nullptr;
  return 1;
}

// An empty name names no library: it is refused rather than handed to the loader, which would
// answer with the main program.
int PlatformDynamicLibrary_Entanglement::Initialize() {
  const char* name = GetDllName();
  if (name == nullptr || name[0] == '\0') return 0;
  size_t len = std::strlen(name);
  char* copy = new (std::nothrow) char[len + 1];
  if (copy == nullptr) return 0;
  std::memcpy(copy, name, len + 1);
  delete[] mName;
  mName = copy;
  return 1;
}

int PlatformDynamicLibrary_Entanglement::RegisterComponents(IRegistrationBroker* broker) {
  using RegisterComponentsFn = int (*)(IRegistrationBroker*);
  RegisterComponentsFn reg =
      mHandle != nullptr ? reinterpret_cast<RegisterComponentsFn>(dlsym(mHandle, "RegisterComponents")) : nullptr;
  if (reg == nullptr) return -3;
  return reg(broker);
}

int PlatformDynamicLibrary_Entanglement::CreateComponentInstance(CFFrameworkObject* framework,
                                                                 IGenericComponentFunctions** functions,
                                                                 IGenericComponent** component) {
  IRegistrationBroker* broker = framework != nullptr ? framework->mpBroker : nullptr;
  if (broker == nullptr || broker->mpFunctions == nullptr || broker->mpFunctions->CreateInstance == nullptr) return -3;
  (void)functions;  // the reserved slot: the broker passes its own null slot on
  return broker->mpFunctions->CreateInstance(broker, 0, 0, framework, component);
}
