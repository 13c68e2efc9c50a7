// The outside libraries bind to the shader, program, share-group and draw entries by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(DriverExports, TheDynamicLoaderFindsTheProgramAndShareGroupEntries) {
  // RTLD_NOW resolves every symbol when the library loads, so an unresolved dependency fails here
  // with dlerror's text rather than at a later call. RTLD_LOCAL keeps the library's symbols out of
  // the global namespace that later loads would see.
  void* handle = dlopen(TG4_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, handle) << dlerror();
  // The names are matched exactly as the linker stores them: one unmangled C name, and the rest
  // C++ mangled symbols. A change to a signature, namespace or constness changes the string and
  // makes that lookup fail.
  const char* exported[] = {
      "AppendProgramLog",
      "_ZN3EGL31__conv_program_value_type_to_glEi",
      "_ZN3EGL6Shader9SetBinaryEPKvi",
      "_ZN3EGL7Program12AttachShaderEPNS_6ShaderE",
      "_ZN3EGL7Program4LinkEv",
      "_ZN3EGL7Program5ApplyEPNS_7CommandE",
      "_ZN3EGL16ProgramContainer10GetProgramEjPPNS_7ProgramE",
      "_ZN3EGL13ProgramAction7AddLinkEPS0_",
      "_ZN3EGL24g_SharedContextContainerE",
      "_ZN3EGL15SharedContextESC1Ev",
      "_ZN3EGL6Buffer8CopyFromEjPKvj",
      "_ZN3EGL12VertexObject5AllocEj",
      "_ZN3EGL5Image6CreateEjjjjPNS_6MemoryE",
      "_ZNK3EGL15FrameBufferUnit11GetRegisterEPNS_6FB_REGE",
      "_ZN3EGL11FrameBuffer12CompletenessEv",
      "_ZN3EGL4Draw7PresentEPNS_7CommandE",
      "_ZN3EGL8Register5ApplyEPNS_7CommandE",
  };
  // EXPECT rather than ASSERT, so every missing name is reported in one run, each tagged with the
  // name.
  for (const char* name : exported) EXPECT_NE(nullptr, dlsym(handle, name)) << name;
  dlclose(handle);
}

}  // namespace
