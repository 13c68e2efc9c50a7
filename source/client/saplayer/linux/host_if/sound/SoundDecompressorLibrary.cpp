// The player's MPEG-audio decompressor library: named by the client, opened on first use,
// its four entries bound by name.
#include <dlfcn.h>

#include "library/SIInterface.h"
#include "pxos/FileSystem.h"
#include "sound/SoundObject.h"
#include "util/SI_FlashString.h"

// Asks the client which library suits this format, drops every binding of the library held before,
// and opens the new one. Returns nonzero only when the create entry is found; the other three may
// stay null, and their wrappers then return 0 or do nothing.
int SoundObject::InitializeSoundLibrary(FI_StreamSoundInfo* info) {
  const char* name = mClient != nullptr ? mClient->GetDecompressorLibrary(info) : nullptr;
  // Nothing of an earlier library stays bound once it is closed.
  mCreate = nullptr;
  mDecompress = nullptr;
  mSetup = nullptr;
  mDestroy = nullptr;
  // The old handle is closed even when the new name is null or fails to open, which leaves no
  // library loaded.
  if (mLibrary != nullptr) dlclose(mLibrary);
  mLibrary = name != nullptr ? pxos::Dlopen(name, RTLD_NOW) : nullptr;
  if (mLibrary == nullptr) {
    if (mClient != nullptr) {
      // The loader's own reason is traced before the name that failed.
      const char* why = dlerror();
      mClient->Trace(why != nullptr ? why : "");
      SI_FlashString text;
      text.AppendFormat("Failed to load snd library %s\n", name != nullptr ? name : "(null)");
      mClient->Trace(text.c_str());
    }
    return 0;
  }
  mCreate = reinterpret_cast<DI_CreateSoundDecompressorFn>(dlsym(mLibrary, "DI_CreateSoundDecompressor"));
  mDecompress = reinterpret_cast<DI_DecompressSoundFn>(dlsym(mLibrary, "DI_DecompressSound"));
  mSetup = reinterpret_cast<DI_SetupSoundDecompressorFn>(dlsym(mLibrary, "DI_SetupSoundDecompressor"));
  mDestroy = reinterpret_cast<DI_DestroySoundDecompressorFn>(dlsym(mLibrary, "DI_DestroySoundDecompressor"));
  return mCreate != nullptr;
}

void* SoundObject::CreateSoundDecompressor(FI_StreamSoundInfo* info, unsigned long flags) {
  // A failed load leaves the create entry null, so each later call tries the library again.
  if (mCreate == nullptr) InitializeSoundLibrary(info);
  return mCreate != nullptr ? mCreate(info, flags) : nullptr;
}

long SoundObject::DecompressSound(void* instance, void* out, unsigned long frames) {
  return mDecompress != nullptr && instance != nullptr ? mDecompress(instance, out, frames) : 0;
}

short SoundObject::SetupSoundDecompressor(void* instance, FI_StreamSoundDecompressorInfo* setup) {
  return mSetup != nullptr && instance != nullptr ? mSetup(instance, setup) : 0;
}

void SoundObject::DestroySoundDecompressor(void* instance) {
  if (mDestroy != nullptr && instance != nullptr) mDestroy(instance);
  // Forgetting the held MPEG decoder keeps the destructor and PlaySound from destroying it a
  // second time.
  if (instance == mMpeg) mMpeg = nullptr;
}
