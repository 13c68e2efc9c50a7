// Device text entries: fonts by family name, width, metrics and drawing into ARGB targets.
#include <strings.h>

#include <memory>

#include "SIPlayerGraphics.h"
#include "library/SIInterface.h"
#include "text/FontFreeType.h"
#include "text/KobiFontMap.h"
#include "text/TextBlit.h"
#include "util/HostOutput.h"

namespace {
// The player's generic family names.
const char* DeviceFamily(const char* name) {
  // Matching ignores case, so "_SANS" maps to "Arial". Any other name passes through unchanged.
  if (strcasecmp(name, "_sans") == 0) return "Arial";
  if (strcasecmp(name, "_serif") == 0) return "Times New Roman";
  if (strcasecmp(name, "_typewriter") == 0) return "Courier New";
  return name;
}

// Returns the font last created or selected for the movie's hub. Width, metrics and drawing all
// use it.
UnixFont* SelectedFont(MM_Object* movie) {
  SIInterface* hub = SIInterface::FromMovie(movie);
  return hub != nullptr ? hub->mSelectedFont : nullptr;
}

// UTF-16 text is laid out as 16-bit units and any other encoding as single bytes. The layout's
// pixel width is returned, and the font's laid-out glyphs are replaced.
int LayoutText(UnixFont* font, const FI_Text* text, int size, int angle) {
  if (text->mEncoding == kFI_EncodingUTF16)
    return font->Layout(static_cast<const unsigned short*>(text->mChars), text->mLength, size, angle);
  return font->Layout(static_cast<const unsigned char*>(text->mChars), text->mLength, size, angle);
}
}  // namespace

short SIInterface::SI_CreateFont(MM_Object* movie, const FI_FontInfo* info, void** out) {
  SIInterface* hub = FromMovie(movie);
  if (hub == nullptr || info == nullptr || info->mName == nullptr || out == nullptr) return 0;
  // The family name is converted from its UTF-16 characters. The unique_ptr frees the converted
  // copy on every return path.
  std::unique_ptr<char[]> family(UTF16ToChar(static_cast<const char*>(info->mName->mChars), info->mName->mLength));
  if (!family) return 0;
  const char* name = DeviceFamily(family.get());
  HostOutput("newFontName: %s\n", name);
  const Glib::ustring path = KobiFontMap::Instance()->getPathByFontName(name);
  HostOutput("fontPath   : %s\n", path.c_str());
  // Each call opens a new FreeType font from the mapped path. No earlier font object is reused.
  FontFreeType* font = FontFreeType::FindFont(SI_FlashString(path.c_str()));
  // The selection is replaced even when the open fails, so a failed create leaves no font
  // selected.
  hub->mSelectedFont = font;
  if (font == nullptr) return 0;
  *out = font;
  return 1;
}

// The hub must not keep a font that is gone as its selection.
short SIInterface::SI_DestroyFont(MM_Object* movie, void* font) {
  // Destroying null succeeds and leaves the selection untouched.
  if (font == nullptr) return 1;
  SIInterface* hub = FromMovie(movie);
  if (hub != nullptr && hub->mSelectedFont == font) hub->mSelectedFont = nullptr;
  // The font is deleted through its UnixFont base.
  delete static_cast<UnixFont*>(font);
  return 1;
}

short SIInterface::SI_SelectFont(MM_Object* movie, void* font) {
  SIInterface* hub = FromMovie(movie);
  if (hub == nullptr || font == nullptr) return 0;
  // Any non-null pointer is accepted as the selection without further checks.
  hub->mSelectedFont = static_cast<UnixFont*>(font);
  return 1;
}

short SIInterface::SI_GetTextWidth(MM_Object* movie, unsigned short size, const FI_Text* text, unsigned long* out) {
  UnixFont* font = SelectedFont(movie);
  if (font == nullptr || text == nullptr || out == nullptr) return 0;
  *out = static_cast<unsigned long>(LayoutText(font, text, size, 0));
  return 1;
}

int SIInterface::SI_GetFontMetrics(MM_Object* movie, unsigned short size, short* ascent, short* descent,
                                   unsigned short* third) {
  UnixFont* font = SelectedFont(movie);
  // Returns -1 when no font is selected; otherwise it returns whatever the font's Metrics returns.
  if (font == nullptr) return -1;
  int a = 0, d = 0, t = 0;
  const int result = font->Metrics(size, a, d, t);
  // Each out pointer may be null, and the values are narrowed to the pointer types.
  if (ascent != nullptr) *ascent = static_cast<short>(a);
  if (descent != nullptr) *descent = static_cast<short>(d);
  if (third != nullptr) *third = static_cast<unsigned short>(t);
  return result;
}

// The player's angle turns the other way round; without a target the text goes to the
// client's frame buffer at its screen size.
short SIInterface::SI_DeviceTextOut(MM_Object* movie, unsigned short size, const FI_Text* text, FI_TextInfo* info,
                                    void* target, int width, int height) {
  UnixFont* font = SelectedFont(movie);
  if (font == nullptr || text == nullptr || text->mChars == nullptr || info == nullptr) return 0;
  int angle = info->mAngle;
  // The angle is brought into range by a single step of 360. For example, -90 becomes 270 and 450
  // becomes 90.
  if (angle < 0) {
    angle += 360;
  } else if (angle > 360) {
    angle -= 360;
  }
  // The layout receives 360 minus the angle. For example, 270 becomes 90, and 0 becomes 360.
  LayoutText(font, text, size, 360 - angle);
  // Without a target, the client's frame buffer and screen size replace target, width and height.
  if (target == nullptr) {
    WMClientInterface* client = ClientOf(movie);
    unsigned short w = 0, h = 0;
    target = client->GetFrameBuffer();
    client->GetScreenSize(&w, &h);
    width = w;
    height = h;
  }
  // When no target is found, drawing is skipped, yet the call still reports 1.
  if (target != nullptr) font->Draw(BlitToFrameBuf, info, target, width, height);
  return 1;
}
