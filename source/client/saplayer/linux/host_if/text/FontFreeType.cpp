// FreeType fonts: the process-wide library, opening faces, size, transform and metrics.
#include "text/FontFreeType.h"

#include <cmath>
#include <new>
#include <string>

#include "text/FontFile.h"

// These are shared by every font: the single library, the count of live fonts, and whether a Clear
// is waiting for the last font.
FT_Library FontFreeType::sFtLibrary = nullptr;
int FontFreeType::sLiveFonts = 0;
bool FontFreeType::sClearPending = false;

int FontFreeType::Init() {
  // Init withdraws a deferred Clear, because the library is wanted again.
  sClearPending = false;
  // The library is created once, and later calls reuse it. A failed creation leaves it null, so
  // Init reports 0.
  if (sFtLibrary == nullptr && FT_Init_FreeType(&sFtLibrary) != 0) sFtLibrary = nullptr;
  return sFtLibrary != nullptr ? 1 : 0;
}

// Fonts the player has not destroyed yet still hold faces of this library: it goes with the
// last of them instead.
void FontFreeType::Clear() {
  if (sLiveFonts > 0) {
    sClearPending = true;
    return;
  }
  if (sFtLibrary != nullptr) FT_Done_FreeType(sFtLibrary);
  sFtLibrary = nullptr;
  sClearPending = false;
}

FontFreeType* FontFreeType::FindFont(const SI_FlashString& path) {
  // Each FindFont calls Init, so opening a font also cancels a pending Clear.
  if (Init() == 0 || path.c_str() == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (OpenFontFace(sFtLibrary, path.c_str(), 0, &face) != 0) return nullptr;
  FontFreeType* font = new (std::nothrow) FontFreeType(path.c_str(), face);
  // If the object cannot be made, the face is released here, since nothing else owns it.
  if (font == nullptr) FT_Done_Face(face);
  return font;
}

FontFreeType* FontFreeType::FindFont(const char* folder, const SI_FlashString& name) {
  SI_FlashString path(folder);
  path += "/";
  // The path is folder + "/" + name. A null name gives just folder + "/".
  path += name.c_str() != nullptr ? name.c_str() : "";
  return FindFont(path);
}

FontFreeType::FontFreeType(const char* path, FT_Face face)
    : UnixFont(path), mFace(face), mCharTable(new (std::nothrow) CharEntry[256]) {
  // Each live font is counted so Clear can defer releasing the library.
  ++sLiveFonts;
  ResetTransform();
}

FontFreeType::~FontFreeType() {
  delete[] mGlyphs;
  delete[] mCache;
  delete[] mCharTable;
  if (mFace != nullptr) FT_Done_Face(mFace);
  // Destroying the last font performs any deferred Clear.
  if (--sLiveFonts == 0 && sClearPending) Clear();
}

FT_Error FontFreeType::SetPointSize(int size) {
  // Sizes below 2 are raised to 2 and stored even without a face. FreeType takes 26.6 units, so a
  // size of 12 is passed as 768.
  if (size < 2) size = 2;
  mPointSize = size;
  if (mFace == nullptr) return FT_Err_Invalid_Face_Handle;
  return FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0);
}

// The constant is the one the layout has always used, not a more precise pi.
void FontFreeType::GetTxMatrix(int angleDegrees) {
  // Converts degrees to radians. For 90 the result is about 1.5708, so xx and yy become about 0,
  // yx becomes 65536 and xy becomes -65536.
  mAngle = angleDegrees * 2 * 3.14159 / 360;
  const double c = std::cos(mAngle) * 65536;
  const double s = std::sin(mAngle) * 65536;
  mTransform.xx = static_cast<FT_Fixed>(c);
  mTransform.yy = static_cast<FT_Fixed>(c);
  mTransform.xy = static_cast<FT_Fixed>(-s);
  mTransform.yx = static_cast<FT_Fixed>(s);
}

void FontFreeType::ResetTransform() {
  // 0x10000 is 1.0 in 16.16 fixed point, so this is the identity matrix.
  mTransform.xx = 0x10000;
  mTransform.xy = 0;
  mTransform.yx = 0;
  mTransform.yy = 0x10000;
}

int FontFreeType::Metrics(int size, int& ascent, int& descent, int& third) {
  const FT_Error error = SetPointSize(size);
  // Without a face or size, the outputs are left untouched.
  if (mFace == nullptr || mFace->size == nullptr) return error;
  const FT_Size_Metrics& m = mFace->size->metrics;
  ascent = static_cast<int>(m.ascender / 64);
  // For example, with ascender 740 and descender -200, ascent is 740/64 = 11. Descent is (36 + 200
  // + 31)/64 = 4.
  descent = static_cast<int>(((m.ascender % 64) - m.descender + 31) / 64);
  // The third value is half the maximum advance in pixels. For example, a max_advance of 1280
  // gives 10.
  third = static_cast<int>(m.max_advance / 128);
  return error;
}

void FontFreeType::Flush() {
  // Only the laid-out glyphs are freed; the per-glyph cache stays.
  delete[] mGlyphs;
  mGlyphs = nullptr;
  mGlyphCount = 0;
}
