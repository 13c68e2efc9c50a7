// Text rendering: texture size, the font surface, one line or lines wrapped at spaces in a
// box with their justification, and the upload into the element's own texture.
#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <Sparvo2D/CDrawList.h>
#include <Sparvo2D/CText.h>
#include <SparvoJSON/BaseUtils.h>

using Plovix::Tessel::tFontMetrics;
using Plovix::Tessel::tFontSurf;
using Plovix::Tessel::tRect;

namespace text_unit {
extern Plovix::Tessel::CFontMPI* gFontMPI;
}
using text_unit::gFontMPI;

namespace {
constexpr int kTextMaxSide = 512;

int TextureSide(int wanted) {
  return static_cast<int>(std::min<unsigned>(CText::nextHighestPowerOfTwo(wanted > 0 ? wanted : 0), kTextMaxSide));
}

// The font service draws 32-bit ARGB words, bytes B, G, R, A in memory; GL takes R, G, B, A.
// Both passes go over the whole texture (up to a megabyte) at every change, in blocks of
// eight words that the compiler turns into vector code.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pixel word's byte order is assumed");
constexpr size_t kBlock = 8;

// Every pixel transparent in the colour, in the font service's layout.
void FillTransparent(uint32_t* pixels, size_t count, tColor c) {
  const uint32_t word = static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (size_t k = 0; k < kBlock; ++k) pixels[i + k] = word;
  for (; i < count; ++i) pixels[i] = word;
}

inline uint32_t SwapRedBlue(uint32_t w) { return (w & 0xFF00FF00u) | (w >> 16 & 0xFFu) | (w & 0xFFu) << 16; }

// B, G, R, A bytes to R, G, B, A.
void ServiceLayoutToRgba(uint32_t* pixels, size_t count) {
  size_t i = 0;
  for (; i + kBlock <= count; i += kBlock)
    for (size_t k = 0; k < kBlock; ++k) pixels[i + k] = SwapRedBlue(pixels[i + k]);
  for (; i < count; ++i) pixels[i] = SwapRedBlue(pixels[i]);
}
}  // namespace

void CText::remakeTexture() {
  mDirty = false;
  if (mText.empty() || mFontPath.empty()) return;
  prepareFont();
  tFontMetrics metrics{0, 0, 0, 0};
  gFontMPI->GetFontMetrics(&metrics);

  const bool box = mForcedWidth != 0 && mForcedHeight != 0;
  tRect rect{0, 0, 0, 0};
  gFontMPI->GetStringRect(mText, &rect);
  // A box side of 0 or less (a caller passing -1 for "not given") takes the text's natural
  // size on that side instead of an empty surface.
  const int boxWidth = mForcedWidth > 0 ? mForcedWidth : rect.right;
  const int boxHeight = mForcedHeight > 0 ? mForcedHeight : metrics.ascent - metrics.descent;
  if (box) {
    mTexWidth = TextureSide(boxWidth);
    mTexHeight = TextureSide(boxHeight);
  } else {
    mTexWidth = TextureSide(rect.right);
    mTexHeight = TextureSide(metrics.ascent - metrics.descent);
  }

  const size_t pixels = static_cast<size_t>(mTexWidth) * mTexHeight;
  const size_t bytes = pixels * 4;
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bytes));
  BaseUtils::Instance()->Assert(buffer ? 1 : 0, "Sparvo2D/Src/CText", __LINE__,
                                "CText::remakeTexture - Error, unable to malloc %d bytes in CText\n",
                                static_cast<int>(bytes));
  if (!buffer) return;
  // Transparent, in the text's own colour, so that blending and filtering at glyph edges keep it.
  FillTransparent(reinterpret_cast<uint32_t*>(buffer), pixels, mColor);

  tFontSurf surface;
  surface.width = box ? std::max(0, std::min(boxWidth, mTexWidth)) : mTexWidth;
  surface.height = box ? std::max(0, std::min(boxHeight, mTexHeight)) : mTexHeight;
  surface.pitch = mTexWidth * 4;
  surface.buffer = buffer;
  surface.format = Plovix::Tessel::kPixelFormatARGB8888;
  if (box) {
    drawLines(surface, metrics, boxWidth);
  } else {
    int x = 0, y = 0;
    gFontMPI->DrawString(mText, x, y, &surface, 0);
  }

  // The registration point is the left end of the first line's baseline.
  moveRegTo(tVect2{tFixed(), tFixed::FromInt(mTexHeight - metrics.ascent)});

  ServiceLayoutToRgba(reinterpret_cast<uint32_t*>(buffer), pixels);
  glBindTexture(GL_TEXTURE_2D, mTextureId);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mTexWidth, mTexHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  std::free(buffer);

  std::vector<tVect3>& v = quad()->mVertices;
  v.assign(4, tVect3{});
  v[0].y = v[1].y = tFixed::FromInt(mTexHeight);
  v[1].x = v[3].x = tFixed::FromInt(mTexWidth);
  if (mDrawManaged) {
    const boost::shared_ptr<CDrawList> list = mChunks[0]->mOwnerList.lock();
    if (list) list->markDirtyVertices(shared_from_this(), mChunks[0]);
  }
}

void CText::drawLines(tFontSurf& surface, const tFontMetrics& metrics, int boxWidth) {
  const Glib::ustring::size_type length = mText.size();
  Glib::ustring::size_type start = 0;
  int y = 0;
  while (start < length) {
    Glib::ustring line;
    Glib::ustring::size_type next = length;
    bool last = false, haveBreak = false;
    for (Glib::ustring::size_type i = start; i < length; ++i) {
      if (mText[i] == ' ') {
        // A space at the very end stays on its line.
        const Glib::ustring candidate = mText.substr(start, (i + 1 == length ? i + 1 : i) - start);
        if (widthOf(candidate) > boxWidth) {
          if (!haveBreak) {  // over-wide: a word is never split
            line = candidate;
            next = i + 1;
          }
          break;
        }
        line = candidate;
        next = i + 1;
        haveBreak = true;
        if (i + 1 == length) last = true;
        if (last) break;
      } else if (i + 1 == length) {
        const Glib::ustring rest = mText.substr(start);
        if (!haveBreak || widthOf(rest) <= boxWidth) {
          line = rest;
          last = true;
        }
        break;
      }
    }
    const int free = boxWidth - widthOf(line);
    int x = mJustification == 1 ? free / 2 : mJustification == 2 ? free : 0;
    gFontMPI->DrawString(line, x, y, &surface, 0);
    y += metrics.height;
    if (last) break;
    start = next;
  }
}
