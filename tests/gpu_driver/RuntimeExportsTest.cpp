// libtg4 exports every class and plain function of its OS layer and containers (the outside
// libraries bind to them by name), and keeps the worker thread's entry private.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(RuntimeExports, TheDynamicLoaderFindsEveryEntry) {
  // TG4_SHARED_LIBRARY is the library's path. RTLD_NOW resolves every symbol at load time, and
  // RTLD_LOCAL keeps its symbols out of the global scope.
  void* handle = dlopen(TG4_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, handle) << dlerror();
  // Plain C names followed by Itanium-mangled C++ names: constructors (C1), a destructor (D1),
  // methods, static members, and vtables (_ZTV).
  const char* exported[] = {
      // plain entries
      "named_hash_list_create",
      "named_hash_list_set_data",
      "named_hash_list_get_data",
      "named_hash_list_get_unused_name",
      "named_hash_list_get_unused_names",
      "named_hash_list_destroy",
      "named_hash_list_compact",
      "my_malloc",
      "my_free",
      "linked_list_init",
      "linked_list_add_next",
      "linked_list_add_prev",
      "__drv_memory_alloc",
      // OS layer
      "_ZN3EGL9MutexLockC1Ev",
      "_ZN3EGL9MutexLock4LockEv",
      "_ZN3EGL9MutexLock6UnLockEv",
      "_ZN3EGL13SemaphoreLockC1Ei",
      "_ZN3EGL13SemaphoreLock4DownEv",
      "_ZN3EGL13SemaphoreLock2UpEv",
      "_ZN3EGL13SemaphoreLock6m_DownE",
      "_ZN3EGL13SemaphoreLock4m_UpE",
      "_ZN3EGL13ThreadManager9RunThreadEv",
      "_ZN3EGL10ThreadFIFOC1Ei",
      "_ZN3EGL10ThreadFIFO4PushEj",
      "_ZN3EGL10ThreadFIFO3PopEv",
      "_ZN3EGL10ThreadFIFO12WaitForEmptyEv",
      "_ZN3EGL13AtomicCounterC1Ei",
      "_ZN3EGL13AtomicCounter8increaseEv",
      "_ZN3EGL13AtomicCounter8decreaseEv",
      "_ZN3EGL6GetKeyEv",
      "_ZN3EGL5CrashC1Ev",
      "_ZN3EGL5CrashD1Ev",
      // objects and containers
      "_ZN3EGL6Object6AddRefEv",
      "_ZN3EGL6Object7ReleaseEv",
      "_ZN3EGL6Object4LockEv",
      "_ZN3EGL6Object6UnlockEv",
      "_ZN3EGL6Object6DeleteEv",
      "_ZN3EGL11NamedObject6DeleteEv",
      "_ZN3EGL11NamedObject7SetNameEj",
      "_ZN3EGL15ObjectContainer6CreateEv",
      "_ZN3EGL15ObjectContainer4LinkEPNS_6ObjectE",
      "_ZN3EGL15ObjectContainer6UnLinkEPNS_6ObjectE",
      "_ZNK3EGL15ObjectContainer13IsValidObjectEPKNS_6ObjectE",
      "_ZN3EGL15ObjectContainer10ReleaseAllEv",
      "_ZN3EGL20NamedObjectContainer6CreateEj",
      "_ZN3EGL20NamedObjectContainer9GetObjectEji",
      "_ZN3EGL20NamedObjectContainer9SetObjectEjPNS_11NamedObjectE",
      "_ZN3EGL20NamedObjectContainer11IsValidNameEj",
      "_ZN3EGL20NamedObjectContainer13GetUnusedNameEv",
      "_ZN3EGL20NamedObjectContainer17GetUnusedNameListEiPj",
      "_ZTVN3EGL6ObjectE",
      "_ZTVN3EGL11NamedObjectE",
  };
  for (const char* name : exported) EXPECT_NE(nullptr, dlsym(handle, name)) << name;
  // The thread entry must not resolve, either by its plain name or by its mangled name inside an
  // anonymous namespace in EGL.
  EXPECT_EQ(nullptr, dlsym(handle, "ThreadManagerEntry"));
  EXPECT_EQ(nullptr, dlsym(handle, "_ZN3EGL12_GLOBAL__N_118ThreadManagerEntryEPv"));
  dlclose(handle);
}

}  // namespace
