// The font service object: handles, the selected font, attributes, colour and rotation.
#include "Plovix/Tessel/FontMPI.h"

#include <cstdio>
#include <string>

#include "Font.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

namespace {
// Appends the whole file in 64 KiB blocks; false when it cannot be opened or a read reports an
// error, and the caller then discards whatever was appended.
bool ReadAll(const std::string& path, std::string* bytes) {
  FILE* file = pxos::Fopen(path.c_str(), "rb");
  if (!file) return false;
  char block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes->append(block, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}
}  // namespace

// Defaults: attribute version 2, opaque white, antialias and kern on, no underline, no rotation,
// no font selected.
CFontMPI::CFontMPI() : mSelected(kInvalidFontHndl), mAttr{2, 0xFFFFFFFFu, 1, 1, 0, 0}, mRotation(0) {}

// Gives back to the process-wide count the fonts still held here; the map then frees them.
CFontMPI::~CFontMPI() { font_host::CountFont(-static_cast<int>(mFonts.size())); }

tErrType CFontMPI::SetFontResourcePath(const CPath& path) {
  font_host::SetResourcePath(path);
  return kNoErr;
}

CPath CFontMPI::GetFontResourcePath() const { return font_host::ResourcePath(); }

tFontHndl CFontMPI::LoadFont(const CPath& name, unsigned char size) { return LoadFont(name, tFontProp{2, size, 0, 0}); }

tFontHndl CFontMPI::LoadFont(const CPath& name, tFontProp prop) {
  // A size of 0 or an empty name is refused before any lookup.
  if (name.empty() || prop.size == 0) return kInvalidFontHndl;
  const std::string path = font_host::Resolve(name.raw());
  // A registered box font wins over the file, so a test path need not exist on disk.
  std::unique_ptr<Font> font = font_host::LoadBox(path);
  if (!font) {
    std::string bytes;
    if (!ReadAll(path, &bytes)) return kInvalidFontHndl;
    font = font_host::LoadFreeType(std::move(bytes), prop.size);
  }
  if (!font) return kInvalidFontHndl;
  // The font is built and the handle taken before mLock, so reading and parsing a file never hold
  // this object's lock; the handle counter is atomic.
  const tFontHndl handle = font_host::NewHandle();
  std::lock_guard<std::mutex> hold(mLock);
  mFonts[handle] = Loaded{std::move(font), prop.size};
  font_host::CountFont(1);
  // Loading selects the new font, replacing any earlier selection.
  mSelected = handle;
  return handle;
}

tErrType CFontMPI::UnloadFont(tFontHndl font) {
  std::lock_guard<std::mutex> hold(mLock);
  // Handles are unique over the process, so a handle from another object is never erased here;
  // erasing destroys the Font.
  if (mFonts.erase(font) == 0) return kInvalidParamErr;
  font_host::CountFont(-1);
  // Unloading the selected font leaves none selected, so metrics and drawing fail until
  // SelectFont.
  if (mSelected == font) mSelected = kInvalidFontHndl;
  return kNoErr;
}

bool CFontMPI::SelectFont(tFontHndl font) {
  std::lock_guard<std::mutex> hold(mLock);
  if (mFonts.count(font) == 0) return false;
  mSelected = font;
  return true;
}

tErrType CFontMPI::SetFontAttr(const tFontAttr& attr) {
  std::lock_guard<std::mutex> hold(mLock);
  mAttr = attr;
  // Keeps the colour to 32 bits where unsigned long is wider; DrawString reads it as a uint32_t.
  mAttr.color &= 0xFFFFFFFFul;
  return kNoErr;
}

tFontAttr CFontMPI::GetFontAttr() const {
  std::lock_guard<std::mutex> hold(mLock);
  return mAttr;
}

tErrType CFontMPI::GetFontAttr(tFontAttr& attr) const {
  attr = GetFontAttr();
  return kNoErr;
}

tErrType CFontMPI::SetFontColor(unsigned long color) {
  std::lock_guard<std::mutex> hold(mLock);
  mAttr.color = color & 0xFFFFFFFFul;
  return kNoErr;
}

unsigned long CFontMPI::GetFontColor() const {
  std::lock_guard<std::mutex> hold(mLock);
  return mAttr.color;
}

tErrType CFontMPI::SetFontRotation(unsigned int rotation) {
  // Checked before locking, so a rejected value leaves the rotation as it was.
  if (rotation > 3) return kInvalidParamErr;
  std::lock_guard<std::mutex> hold(mLock);
  mRotation = rotation;
  return kNoErr;
}

unsigned int CFontMPI::GetFontRotation() const {
  std::lock_guard<std::mutex> hold(mLock);
  return mRotation;
}

// Callers hold mLock; null when nothing is selected or the handle has been unloaded.
const CFontMPI::Loaded* CFontMPI::selected() const {
  const auto found = mFonts.find(mSelected);
  return found == mFonts.end() ? nullptr : &found->second;
}

tErrType CFontMPI::GetFontMetrics(tFontMetrics* metrics) const {
  std::lock_guard<std::mutex> hold(mLock);
  const Loaded* loaded = selected();
  if (!loaded || !metrics) return kInvalidParamErr;
  *metrics = loaded->font->Metrics();
  return kNoErr;
}

}  // namespace Tessel
}  // namespace Plovix
