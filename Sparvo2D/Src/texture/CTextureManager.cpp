// The weak-reference texture cache.
#include <Sparvo2D/CTextureManager.h>

#include <Sparvo2D/CTexturePNG.h>

#include <sys/stat.h>

#include <new>

#include "pxos/FileSystem.h"
#include "texture/MemoryRefusals.h"

CTextureManager* CTextureManager::mInstance = nullptr;

CTextureManager* CTextureManager::Instance() {
  if (!mInstance) mInstance = new CTextureManager();
  return mInstance;
}

void CTextureManager::Destroy() {
  delete mInstance;
  mInstance = nullptr;
}

boost::shared_ptr<CTexture> CTextureManager::get(const Glib::ustring& name) {
  const auto found = mTextures.find(name.collate_key());
  return found == mTextures.end() ? boost::shared_ptr<CTexture>() : found->second.lock();
}

namespace {
// The file's size and modification time; a size of -1 when there is no file to look at, so a
// missing picture stays failed until it appears.
void FileState(const Glib::ustring& name, off_t* size, struct timespec* modified) {
  struct stat st;
  if (pxos::Stat(name.c_str(), &st) != 0) {
    *size = -1;
    *modified = {};
    return;
  }
  *size = st.st_size;
  *modified = st.st_mtim;
}
}  // namespace

boost::shared_ptr<CTexture> CTextureManager::load(const Glib::ustring& name, bool createGL, bool keepRAM, bool unpack) {
  try {
    const std::string key = name.collate_key();
    auto failed = mFailed.find(key);
    if (failed != mFailed.end()) {
      off_t size = 0;
      struct timespec modified {};
      const Failure& was = failed->second;
      FileState(name, &size, &modified);
      if (size != was.size || modified.tv_sec != was.modified.tv_sec || modified.tv_nsec != was.modified.tv_nsec) {
        // The picture changed since it failed (repaired in place, made, or gone): it is read again,
        // and the texture that failed no longer answers for the name.
        mFailed.erase(failed);
        failed = mFailed.end();
        mTextures.erase(key);
      }
    }
    boost::shared_ptr<CTexture> texture = get(name);
    if (texture) return texture;
    if (failed != mFailed.end()) {
      // A picture that did not decode is not read again while its file stays as it was: a
      // damaged picture named by every level of a costume costs one decode, not one per
      // reference. What a new read would give without an image is given without it: with a
      // GL request, a texture of the picture's description holding a GL name (reported as
      // before), else nothing.
      if (!createGL) return boost::shared_ptr<CTexture>();
      texture.reset(new CTexture());
      texture->mInfo = failed->second.info;
    } else {
      // Decoded first and then uploaded and dropped as asked, the steps of the texture's own
      // constructor, so that a picture that failed is told from flags that keep nothing.
      const unsigned long refusals = texture_memory::Refusals();
      texture.reset(new CTexturePNG(name, false, true, unpack));
      Failure failure{texture->mInfo, 0, {}};
      // A picture that found no memory is read again next time.
      if (!texture->mInRAM && texture_memory::Refusals() == refusals) {
        FileState(name, &failure.size, &failure.modified);
        mFailed[key] = failure;
      }
    }
    if (createGL) texture->InitGLTexture();  // without an image: reported, and a GL name is kept
    if (!keepRAM) texture->DeleteRAMTexture();
    if (!texture->mInRAM && texture->mTextureId == 0) return boost::shared_ptr<CTexture>();
    mTextures[key] = texture;
    return texture;
  } catch (const std::bad_alloc&) {
    // Not loaded, as for a missing file; the cache holds what it held.
    return boost::shared_ptr<CTexture>();
  }
}

// A failed name is forgotten too, so that it is read again (its result stays false: no live
// texture had that name).
bool CTextureManager::unload(const Glib::ustring& name) {
  mFailed.erase(name.collate_key());
  if (!get(name)) return false;
  mTextures.erase(name.collate_key());
  return true;
}

void CTextureManager::deleteAll() {
  mTextures.clear();
  mFailed.clear();
}
