// Run-time libraries behind a use count: the loading base classes of the decoder libraries.
#pragma once
#include <cstdint>

// The codec contract is the decompressor's own public header: the layer opens decoder libraries at
// run time and links none of them.
#include <velvik/VideoCodec.h>

class FL_ReferenceCountedObject {
 public:
  FL_ReferenceCountedObject() = default;
  virtual ~FL_ReferenceCountedObject() = default;
  // Destroys the object through its deleting destructor; null does nothing.
  virtual void DoReleaseAction();

  uint16_t mUseCount = 0;

 private:
  FL_ReferenceCountedObject(const FL_ReferenceCountedObject&) = delete;
  FL_ReferenceCountedObject& operator=(const FL_ReferenceCountedObject&) = delete;
};

class DynamicLibrary : public FL_ReferenceCountedObject {
 public:
  virtual int PlatformLoad() = 0;
  virtual int PlatformUnload() = 0;
};

class PlatformDynamicLibrary : public DynamicLibrary {
 public:
  ~PlatformDynamicLibrary() override;
  // dlopen of the name with RTLD_NOW: 1, or 0 with the loader's message on standard output.
  int PlatformLoad() override;
  int PlatformUnload() override;

  uint32_t mLoadCount = 0;
  char* mName = nullptr;  // owned copy
  void* mHandle = nullptr;
};

class PlatformDynamicLibrary_Entanglement : public PlatformDynamicLibrary {
 public:
  virtual const char* GetDllName() const = 0;
  // Takes the library's name (0 when there is none).
  int Initialize();
  // The library's RegisterComponents with the broker, or -3 without one.
  int RegisterComponents(IRegistrationBroker* broker);
  // Through the broker's first entry, or -3 when it has none.
  int CreateComponentInstance(CFFrameworkObject* framework, IGenericComponentFunctions** functions,
                              IGenericComponent** component);
};
