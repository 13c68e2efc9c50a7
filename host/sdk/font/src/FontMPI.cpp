// Font service stand-in: FreeType faces read through the device root, glyphs blended into
// 32-bit surfaces, every draw logged.
#include "Plovix/Tessel/FontMPI.h"

#include <cstdio>
#include <cstring>

#include "FontState.h"
#include "pxos/FileSystem.h"

namespace Plovix {
namespace Tessel {

using Host::FontState;
using Host::Fonts;
using Host::LoadedFont;

namespace Host {
// Created on first use and never deleted. Every caller must hold its lock while touching its
// members.
FontState& Fonts() {
  static FontState* state = new FontState;  // lives until exit; used from any thread
  return *state;
}

// Returns a copy taken under the lock.
std::vector<FontDraw> FontDraws() {
  std::lock_guard<std::mutex> g(Fonts().lock);
  return Fonts().draws;
}
void ClearFontDraws() {
  std::lock_guard<std::mutex> g(Fonts().lock);
  Fonts().draws.clear();
}
// Counts faces now in the shared map, from all CFontMPI instances.
int LoadedFonts() {
  std::lock_guard<std::mutex> g(Fonts().lock);
  return static_cast<int>(Fonts().fonts.size());
}
}  // namespace Host

namespace {
// Reads the file in 64 KiB chunks. It returns false if the file cannot be opened, a read error
// occurs, or the file is empty.
bool ReadWhole(const std::string& path, std::vector<unsigned char>& out) {
  FILE* f = pxos::Fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0) out.insert(out.end(), chunk, chunk + got);
  bool ok = ferror(f) == 0;
  fclose(f);
  return ok && !out.empty();
}

// Blends one coverage value of the colour into a B,G,R,A pixel.
void Blend(unsigned char* px, unsigned long color, unsigned coverage) {
  // The effective alpha is the colour's alpha scaled by coverage. Example: alpha 255 and coverage
  // 128 give 128. Each of blue, green and red then becomes (src·128 + dst·127 + 127)/255, rounded.
  // The source bytes are taken in B, G, R order to match the surface.
  const unsigned a = ((color >> 24) & 0xFF) * coverage / 255;
  const unsigned src[4] = {static_cast<unsigned>(color & 0xFF), static_cast<unsigned>((color >> 8) & 0xFF),
                           static_cast<unsigned>((color >> 16) & 0xFF), 255};
  for (int i = 0; i < 3; ++i) px[i] = static_cast<unsigned char>((src[i] * a + px[i] * (255 - a) + 127) / 255);
  // The destination alpha rises toward opaque: a + dst·(255−a)/255.
  px[3] = static_cast<unsigned char>(a + px[3] * (255 - a) / 255);
}

// (u, v) from the drawing position, turned by quarter turns counter-clockwise on the screen.
void Turn(unsigned rotation, int u, int v, int& dx, int& dy) {
  // Example: rotation 1 maps (u 5, v 2) to (2, −5). Text that ran right now runs up the y-down
  // screen.
  switch (rotation & 3) {
    case 0: dx = u; dy = v; break;
    case 1: dx = v; dy = -u; break;
    case 2: dx = -u; dy = -v; break;
    default: dx = -v; dy = u; break;
  }
}
}  // namespace

// A new instance has no font selected and draws opaque white, with antialias and kern on.
CFontMPI::CFontMPI() : mFont(kInvalidFontHndl), mAttr(), mRotation(0) {
  mAttr.version = 2;
  mAttr.color = 0xFFFFFFFFul;
  mAttr.antialias = 1;
  mAttr.kern = 1;
}

CFontMPI::~CFontMPI() {}

// The path is stored in the shared state, so it changes the folder for every instance.
tErrType CFontMPI::SetFontResourcePath(const CPath& path) {
  std::lock_guard<std::mutex> g(Fonts().lock);
  Fonts().resourcePath = path;
  return kNoErr;
}

CPath CFontMPI::GetFontResourcePath() const {
  std::lock_guard<std::mutex> g(Fonts().lock);
  return Fonts().resourcePath;
}

// Wraps the size in a version-2 property with UTF-8 encoding.
tFontHndl CFontMPI::LoadFont(const CPath& name, unsigned char size) {
  tFontProp prop = {2, size, 0, 0};
  return LoadFont(name, prop);
}

tFontHndl CFontMPI::LoadFont(const CPath& name, tFontProp prop) {
  FontState& s = Fonts();
  std::lock_guard<std::mutex> g(s.lock);
  if (name.empty() || prop.size == 0) return kInvalidFontHndl;
  std::string path = name.raw();
  // Relative names are joined to the resource folder, with a '/' added when missing. Example:
  // folder "fonts" and name "a.ttf" give "fonts/a.ttf". An empty folder leaves the name as is.
  if (path[0] != '/') {
    std::string folder = s.resourcePath.raw();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    path = folder + path;
  }
  LoadedFont font;
  // The file bytes stay in LoadedFont because the face reads from that memory. Moving the vector
  // into the map keeps its buffer, so the face's pointer stays valid.
  if (!ReadWhole(path, font.file)) return kInvalidFontHndl;
  // The FreeType library is created on the first load and kept for the rest of the process.
  if (s.library == nullptr && FT_Init_FreeType(&s.library) != 0) return kInvalidFontHndl;
  if (FT_New_Memory_Face(s.library, font.file.data(), static_cast<FT_Long>(font.file.size()), 0, &font.face) != 0)
    return kInvalidFontHndl;
  if (FT_Set_Pixel_Sizes(font.face, 0, prop.size) != 0) {
    FT_Done_Face(font.face);
    return kInvalidFontHndl;
  }
  font.size = prop.size;
  // Handles count up from 1 and are never reused within the process.
  const tFontHndl handle = s.nextHandle++;
  s.fonts[handle] = std::move(font);
  // A successful load also selects the font for this instance.
  mFont = handle;
  return handle;
}

bool CFontMPI::UnloadFont(tFontHndl font) {
  FontState& s = Fonts();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.fonts.find(font);
  if (it == s.fonts.end()) return false;
  // The face is freed before erasing the entry, which also frees the memory the face was read
  // from.
  FT_Done_Face(it->second.face);
  s.fonts.erase(it);
  // Other instances that selected this handle keep it, but their later calls fail to find it and
  // return false.
  if (mFont == font) mFont = kInvalidFontHndl;
  return true;
}

bool CFontMPI::SelectFont(tFontHndl font) {
  std::lock_guard<std::mutex> g(Fonts().lock);
  // Handles live in the shared map, so one instance may select a font another instance loaded.
  if (Fonts().fonts.count(font) == 0) return false;
  mFont = font;
  return true;
}

bool CFontMPI::SetFontAttr(tFontAttr attr) {
  mAttr = attr;
  return true;
}

tFontAttr CFontMPI::GetFontAttr() const { return mAttr; }

tErrType CFontMPI::SetFontColor(unsigned long color) {
  // Only the low 32 bits are kept, as 0xAARRGGBB.
  mAttr.color = color & 0xFFFFFFFFul;
  return kNoErr;
}

unsigned long CFontMPI::GetFontColor() const { return mAttr.color; }

tErrType CFontMPI::SetFontRotation(unsigned int rotation) {
  if (rotation > 3) return kInvalidParamErr;
  mRotation = rotation;
  return kNoErr;
}

unsigned int CFontMPI::GetFontRotation() const { return mRotation; }

bool CFontMPI::GetFontMetrics(tFontMetrics* metrics) const {
  FontState& s = Fonts();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.fonts.find(mFont);
  if (metrics == nullptr || it == s.fonts.end()) return false;
  // FreeType gives 26.6 fixed point. Shifting right by 6 gives whole pixels, for example 768
  // becomes 12.
  const FT_Size_Metrics& m = it->second.face->size->metrics;
  metrics->ascent = static_cast<short>(m.ascender >> 6);
  metrics->descent = static_cast<short>(m.descender >> 6);
  metrics->height = static_cast<short>(m.height >> 6);
  metrics->advance = static_cast<short>(m.max_advance >> 6);
  return true;
}

bool CFontMPI::GetStringRect(const CString& text, tRect* rect) const {
  FontState& s = Fonts();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.fonts.find(mFont);
  if (rect == nullptr || it == s.fonts.end()) return false;
  FT_Face face = it->second.face;
  const int height = static_cast<int>(face->size->metrics.height >> 6);
  // The width is that of the widest line, and the line count is the number of '\n' plus one.
  // Characters FreeType cannot load add no width. Example: "ab\nc" gives 2 lines, so the bottom is
  // twice the line height.
  int width = 0, line = 0, lines = 1;
  for (gunichar c : text) {
    if (c == '\n') {
      ++lines;
      line = 0;
      continue;
    }
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) line += static_cast<int>(face->glyph->advance.x >> 6);
    if (line > width) width = line;
  }
  rect->left = 0;
  rect->top = 0;
  rect->right = static_cast<int16_t>(width);
  rect->bottom = static_cast<int16_t>(height * lines);
  return true;
}

bool CFontMPI::DrawString(const CString& text, int& x, int& y, tFontSurf* surface, unsigned long /*flags*/) {
  FontState& s = Fonts();
  std::lock_guard<std::mutex> g(s.lock);
  auto it = s.fonts.find(mFont);
  // The draw is logged before any pixel is drawn, so a string fully clipped off the surface still
  // appears in FontDraws.
  if (surface == nullptr || surface->buffer == nullptr || it == s.fonts.end()) return false;
  s.draws.push_back({surface->buffer, x, y, text.raw(), mAttr.color, it->second.size, mRotation});
  FT_Face face = it->second.face;
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int height = static_cast<int>(face->size->metrics.height >> 6);
  const int originX = x, originY = y;
  // Each glyph pixel is first placed in unturned text space. Its row comes from the line's top
  // plus the ascent minus the glyph's bitmap_top. Only then is it turned and offset from the
  // origin.
  int pen = 0, row = 0;  // along the text and down its lines, before turning
  for (gunichar c : text) {
    if (c == '\n') {
      pen = 0;
      row += height;
      continue;
    }
    // A character that fails to load is skipped and moves the pen by nothing.
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bm = glyph->bitmap;
    for (unsigned gy = 0; gy < bm.rows; ++gy) {
      for (unsigned gx = 0; gx < bm.width; ++gx) {
        const unsigned coverage = bm.buffer[gy * bm.pitch + gx];
        if (coverage == 0) continue;
        int dx, dy;
        Turn(mRotation, pen + glyph->bitmap_left + static_cast<int>(gx),
             row + ascent - glyph->bitmap_top + static_cast<int>(gy), dx, dy);
        const int px = originX + dx, py = originY + dy;
        // Clipping is done per pixel after turning, so any rotation clips the same way.
        if (px < 0 || py < 0 || px >= surface->width || py >= surface->height) continue;
        // The pixel address is row times pitch plus 4 bytes per pixel.
        Blend(surface->buffer + static_cast<size_t>(py) * surface->pitch + static_cast<size_t>(px) * 4, mAttr.color,
              coverage);
      }
    }
    pen += static_cast<int>(glyph->advance.x >> 6);
  }
  int dx, dy;
  // The end position is turned the same way. Example: rotation 0, origin (10, 20) and "ab" with
  // advances of 7 leave x at 24 and y at 20.
  Turn(mRotation, pen, row, dx, dy);
  x = originX + dx;
  y = originY + dy;
  return true;
}

}  // namespace Tessel
}  // namespace Plovix
