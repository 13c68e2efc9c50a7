// The weak-reference texture cache.
#include <Sparvo2D/CTextureManager.h>

#include <Sparvo2D/CTexturePNG.h>

#include <new>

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

boost::shared_ptr<CTexture> CTextureManager::load(const Glib::ustring& name, bool createGL, bool keepRAM, bool unpack) {
  try {
    boost::shared_ptr<CTexture> texture = get(name);
    if (texture) return texture;
    const std::string key = name.collate_key();
    const auto failed = mFailed.find(key);
    if (failed != mFailed.end()) {
      // A picture that did not decode is not read again under that name: a damaged picture
      // named by every level of a costume costs one decode, not one per reference. What a new
      // read would give without an image is given without it: with a GL request, a texture of
      // the picture's description holding a GL name (reported as before), else nothing.
      if (!createGL) return boost::shared_ptr<CTexture>();
      texture.reset(new CTexture());
      texture->mInfo = failed->second;
    } else {
      // Decoded first and then uploaded and dropped as asked, the steps of the texture's own
      // constructor, so that a picture that failed is told from flags that keep nothing.
      texture.reset(new CTexturePNG(name, false, true, unpack));
      if (!texture->mInRAM) mFailed[key] = texture->mInfo;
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
