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
    texture.reset(new CTexturePNG(name, createGL, keepRAM, unpack));
    if (!texture->mInRAM && texture->mTextureId == 0) return boost::shared_ptr<CTexture>();
    mTextures[name.collate_key()] = texture;
    return texture;
  } catch (const std::bad_alloc&) {
    // Not loaded, as for a missing file; the cache holds what it held.
    return boost::shared_ptr<CTexture>();
  }
}

bool CTextureManager::unload(const Glib::ustring& name) {
  if (!get(name)) return false;
  mTextures.erase(name.collate_key());
  return true;
}

void CTextureManager::deleteAll() { mTextures.clear(); }
