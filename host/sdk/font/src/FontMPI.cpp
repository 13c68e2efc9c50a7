// The font service object: handles, the selected font and the attributes.
#include "Plovix/Tessel/FontMPI.h"

#include <cstdio>
#include <string>

#include "Font.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

namespace {
bool ReadAll(const CPath& path, std::string* bytes) {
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

CFontMPI::CFontMPI() : mSelected(0), mNextHandle(1), mAttr{2, 0xFFFFFFFFu, 1, 1, 0, 0} {}

CFontMPI::~CFontMPI() {
  font_host::CountFont(-static_cast<int>(mFonts.size()));
}

tFontHndl CFontMPI::LoadFont(const CPath& path, tFontProp prop) {
  std::unique_ptr<Font> font = font_host::LoadBox(path);
  if (!font) {
    std::string bytes;
    if (!ReadAll(path, &bytes)) return 0;
    font = font_host::LoadFreeType(std::move(bytes), prop.size > 0 ? prop.size : 1);
  }
  if (!font) return 0;
  const tFontHndl handle = mNextHandle++;
  mFonts[handle] = std::move(font);
  font_host::CountFont(1);
  mSelected = handle;
  return handle;
}

bool CFontMPI::UnloadFont(tFontHndl font) {
  if (mFonts.erase(font) == 0) return false;
  font_host::CountFont(-1);
  if (mSelected == font) mSelected = 0;
  return true;
}

bool CFontMPI::SelectFont(tFontHndl font) {
  if (mFonts.count(font) == 0) return false;
  mSelected = font;
  return true;
}

bool CFontMPI::SetFontAttr(tFontAttr attr) {
  mAttr = attr;
  return true;
}

tFontAttr CFontMPI::GetFontAttr() const {
  return mAttr;
}

bool CFontMPI::GetFontMetrics(tFontMetrics* metrics) {
  const auto found = mFonts.find(mSelected);
  if (found == mFonts.end() || !metrics) return false;
  *metrics = found->second->Metrics();
  return true;
}

bool CFontMPI::GetStringRect(const CString& text, tRect* rect) {
  const auto found = mFonts.find(mSelected);
  if (found == mFonts.end() || !rect) return false;
  *rect = found->second->StringRect(text);
  return true;
}

bool CFontMPI::DrawString(const CString& text, int& x, int& y, tFontSurf* surface, unsigned long) {
  font_host::RecordDrawn(text, x, y);
  const auto found = mFonts.find(mSelected);
  if (found == mFonts.end() || !surface || !surface->buffer || surface->format != kPixelFormatRGBA8888 ||
      surface->width <= 0 || surface->height <= 0 || surface->pitch < surface->width * 4)
    return false;
  Font& font = *found->second;
  x = font.Draw(text, x, y + font.Metrics().ascent, *surface, static_cast<uint32_t>(mAttr.color));
  return true;
}

}  // namespace Tessel
}  // namespace Plovix
