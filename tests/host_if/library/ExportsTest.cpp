// libhostif exports exactly the names the player and its libraries look up: the dynamic
// loader opens the shared library and its dynamic symbol table is listed.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {
// Number of symbols in a GNU hash table (the table does not store it).
size_t GnuHashSymbolCount(const uint32_t* table) {
  // The table opens with four 32-bit words: the bucket count, the index of the first hashed
  // symbol, the number of Bloom words and a shift. Each Bloom word is address-sized, so it takes
  // sizeof(ElfW(Addr))/4 slots, which is two on a 64-bit build.
  uint32_t buckets = table[0];
  uint32_t offset = table[1];
  uint32_t bloomWords = table[2];
  // Skips the four-word header and the Bloom filter to reach the bucket array.
  const uint32_t* bucket = table + 4 + bloomWords * (sizeof(ElfW(Addr)) / 4);
  // The chain entry for symbol index i sits at chain[i - offset]; symbols below offset have no
  // chain entry.
  const uint32_t* chain = bucket + buckets;
  uint32_t last = 0;
  // Each bucket holds the lowest symbol index of its chain, so the largest bucket value starts the
  // chain that holds the last hashed symbol.
  for (uint32_t i = 0; i < buckets; ++i) last = bucket[i] > last ? bucket[i] : last;
  // Empty buckets hold 0, so if no bucket reaches offset nothing is hashed and only the first
  // offset entries exist.
  if (last < offset) return offset;
  while ((chain[last - offset] & 1u) == 0) ++last;
  // A set low bit ends a chain, so this is one past the last symbol. Example: offset 3, largest
  // bucket 7, chain[4] even and chain[5] odd gives last 8 and a count of 9.
  return last + 1;
}

// Finds the loaded object's dynamic section through dlinfo and lists its defined global and weak
// symbols. On any failure it returns an empty set, which then fails the comparison in the test.
std::set<std::string> DefinedDynamicSymbols(void* handle) {
  link_map* map = nullptr;
  std::set<std::string> names;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return names;
  const ElfW(Sym)* symbols = nullptr;
  const char* strings = nullptr;
  const uint32_t* gnuHash = nullptr;
  // Dynamic entries may hold absolute addresses or offsets from the load base. A value below
  // l_addr is treated as an offset: with l_addr 0x7f0000000000, a d_ptr of 0x1000 becomes
  // 0x7f0000001000.
  auto address = [map](ElfW(Addr) a) { return a < map->l_addr ? a + map->l_addr : a; };
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_SYMTAB) symbols = reinterpret_cast<const ElfW(Sym)*>(address(d->d_un.d_ptr));
    if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(address(d->d_un.d_ptr));
    if (d->d_tag == DT_GNU_HASH) gnuHash = reinterpret_cast<const uint32_t*>(address(d->d_un.d_ptr));
  }
  // Without the GNU hash table there is no way to count the symbols, so the result stays empty.
  if (symbols == nullptr || strings == nullptr || gnuHash == nullptr) return names;
  size_t count = GnuHashSymbolCount(gnuHash);
  // Index 0 of an ELF symbol table is the reserved null symbol.
  for (size_t i = 1; i < count; ++i) {
    const ElfW(Sym)& s = symbols[i];
    int binding = ELF64_ST_BIND(s.st_info);
    // Drops imported (undefined) symbols and local ones, leaving only what the library itself
    // exports.
    if (s.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
    int status = 0;
    // C++ names are demangled so the expected set can list readable signatures. Plain C names give
    // a nonzero status and are kept as written.
    char* demangled = abi::__cxa_demangle(strings + s.st_name, nullptr, nullptr, &status);
    names.insert(status == 0 && demangled != nullptr ? demangled : strings + s.st_name);
    // The demangler's buffer comes from malloc and belongs to the caller; freeing null does
    // nothing.
    std::free(demangled);
  }
  return names;
}
}  // namespace

TEST(Exports, ExactlyTheNamedSymbols) {
  // RTLD_NOW resolves every reference at open, so a missing dependency fails here with dlerror's
  // text. RTLD_LOCAL keeps the library's symbols out of the global scope.
  void* handle = dlopen(HOSTIF_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, handle) << dlerror();
  std::set<std::string> expected = {"getSILibraryFactoryObject",
                                    "gNumberSIInterface",
                                    "g_toupper_map",
                                    "g_tolower_map",
                                    "Debugging",
                                    "FcDebugPanic",
                                    "CFAllocator_New",
                                    "CFAllocator_ZeroNew",
                                    "CFAllocator_Delete",
                                    "CFAllocator_CreateComponentSingleton",
                                    "CFAllocator_FreeComponentSingleton",
                                    "AllocateSysMem",
                                    "FreeSysMem",
                                    "MemSet",
                                    "SIInterface::secDiffFromUTC",
                                    "monthNames",
                                    "cstrToutf",
                                    "utfTocstr",
                                    "ConvertCStringToUTF16String",
                                    "ConvertUTF16StringToCString",
                                    "PERSISTENCE_ROOT_DIRECTORY",
                                    "PERSISTENCE_TOTAL_SIZE_FILE",
                                    "PersistentStorage::CleanUp(long)",
                                    "CMidiDecomp::freqMap",
                                    "CMidiDecomp::volTable",
                                    "CMidiDecomp::drumChannel",
                                    "TimeBases",
                                    "regtimer",
                                    "sigalarm",
                                    "UnixSoundOSS::UnixSoundOSS(void*)",
                                    "UnixSoundOSS::~UnixSoundOSS()",
                                    "UnixSoundOSS::OpenDevice(int, int, int, int, char const*)",
                                    "UnixSoundOSS::CloseDevice()",
                                    "UnixSoundOSS::Pause()",
                                    "UnixSoundOSS::Resume()",
                                    "UnixSoundOSS::FillSoundBuffer(char const*, int)",
                                    "UnixSoundOSS::GetRemainingBytes()",
                                    "UnixSoundOSS::Write()",
                                    "UnixSoundOSS::GetBufferLatency()",
                                    "UnixSoundOSS::Load()",
                                    "UnixSoundOSS::Unload()",
                                    "UnixSoundOSS::PrePare()",
                                    "UnixSoundOSS::Avail()"};
  // Comparing the whole set catches a missing export and an extra one alike.
  EXPECT_EQ(expected, DefinedDynamicSymbols(handle));
  for (const std::string& name : expected) {
    // dlsym matches raw symbol names, so the demangled C++ entries cannot be looked up this way.
    if (name.find("::") != std::string::npos) continue;  // looked up by its mangled name
    EXPECT_NE(nullptr, dlsym(handle, name.c_str())) << name;
  }
  // The static data member, looked up by its mangled name.
  EXPECT_NE(nullptr, dlsym(handle, "_ZN11SIInterface14secDiffFromUTCE"));
  // Defined inside the library but not exported, so dlsym must not find it.
  EXPECT_EQ(nullptr, dlsym(handle, "debugMPI_"));  // library-local
  // The entry fills its out-parameter with the factory and returns 1 on success.
  auto entry = reinterpret_cast<int (*)(void**)>(dlsym(handle, "getSILibraryFactoryObject"));
  ASSERT_NE(nullptr, entry);
  void* factory = nullptr;
  EXPECT_EQ(1, entry(&factory));
  EXPECT_NE(nullptr, factory);
  // The factory's release is its second operation after the two destructor slots.
  typedef int (*Release)(void*);
  // The object's first word points to its vtable. Slots 0 and 1 are the destructors, slot 2 is the
  // first operation and slot 3 is release.
  Release release = reinterpret_cast<Release*>(*static_cast<void***>(factory))[3];
  EXPECT_EQ(1, release(factory));
}
