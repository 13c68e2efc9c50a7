// Text elements: the shared font service, settings that mark the texture stale, copies with
// their own texture and font, and immediate drawing.
#include <Sparvo2D/CText.h>

#include <GLES/gl.h>

#include <Sparvo2D/CDrawList.h>
#include <Sparvo2D/CDrawManager.h>
#include "Plovix/Tessel/DebugMPI.h"
#include "context/GLNames.h"

using Plovix::Tessel::CFontMPI;
using Plovix::Tessel::tFontAttr;
using Plovix::Tessel::tFontMetrics;
using Plovix::Tessel::tRect;

namespace text_unit {
// One font service shared by every CText, and by the render code through extern; the first
// constructor creates it and the destructor that drops gTextCount to zero deletes it.
CFontMPI* gFontMPI = nullptr;
// The number of live CText objects, which decides when the shared font service is deleted.
int gTextCount = 0;
}  // namespace text_unit
using text_unit::gFontMPI;
using text_unit::gTextCount;

namespace {
const Plovix::Tessel::tFontProp kInitialProp = {2, 12, 0, 0};
const tFontAttr kInitialAttr = {2, 0xFFFFFFFFu, 1, 1, 0, 0};

void Report(const char* line) { Plovix::Tessel::CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlNoteable, "%s", line); }

// Two triangles over four corners, with indices 0,1,2 and 2,1,3; texture coordinates run from
// (0,0) to (1,1), and the vertices are filled in once the texture size is known.
boost::shared_ptr<CTexturedChunk> NewQuad() {
  boost::shared_ptr<CTexturedChunk> chunk(new CTexturedChunk(4, 6));
  chunk->mIndices = {0, 1, 2, 2, 1, 3};
  chunk->mTexCoords = {{tFixed(), tFixed()}, {ONE_X, tFixed()}, {tFixed(), ONE_X}, {ONE_X, ONE_X}};
  return chunk;
}
}  // namespace

CText::CText()
    : mJustification(0),
      mDirty(true),
      mShowDebugTextures(false),
      mFontProp(kInitialProp),
      mFontAttr(kInitialAttr),
      mTextureId(0),
      mTexWidth(0),
      mTexHeight(0),
      mForcedWidth(0),
      mForcedHeight(0),
      mReloadFont(true),
      mFontHandle(0),
      mTextureGeneration(0) {
  // The first text element creates the service lazily.
  if (!gFontMPI) gFontMPI = new CFontMPI();
  ++gTextCount;
  // The quad must exist before init(), because init() calls quad() to store the new texture name.
  mChunks.assign(1, NewQuad());
  init();
  quad()->mHasAlpha = true;
  quad()->mTextureId = mTextureId;
}

// Font and size come first, each marking the font for reload, so that setText renders with both in
// place.
CText::CText(Glib::ustring text, Glib::ustring& font, unsigned char size) : CText() {
  setFont(font);
  setSize(size);
  setText(text);
}

// The delegated default constructor gives the copy its own GL texture and font handle; only
// settings are copied, and mDirty makes it render its own texture.
CText::CText(const CText& other) : CText() { copySettings(other); }

void CText::copySettings(const CText& other) {
  mShowDebugTextures = other.mShowDebugTextures;
  mFontProp = other.mFontProp;
  mFontAttr = other.mFontAttr;
  mText = other.mText;
  mFontPath = other.mFontPath;
  mTexWidth = other.mTexWidth;
  mTexHeight = other.mTexHeight;
  mForcedWidth = other.mForcedWidth;
  mForcedHeight = other.mForcedHeight;
  mJustification = other.mJustification;
  // The texture is rebuilt by the next getChunks, draw or changed() call.
  mDirty = true;
}

CText& CText::operator=(const CText& other) {
  if (&other == this) return *this;
  copySettings(other);
  // Its own handle is unloaded at the next use and the copied font loaded.
  mReloadFont = true;
  // When a draw list owns the element, its vertices are marked dirty so the list picks up the new
  // settings; quad() first makes sure mChunks[0] is the quad.
  if (mDrawManaged) {
    quad();
    const boost::shared_ptr<CDrawList> list = mChunks[0]->mOwnerList.lock();
    if (list) list->markDirtyVertices(shared_from_this(), mChunks[0]);
  }
  return *this;
}

CText::~CText() {
  deleteTexture();
  if (mFontHandle != 0 && gFontMPI) gFontMPI->UnloadFont(mFontHandle);
  if (--gTextCount == 0) {
    delete gFontMPI;
    gFontMPI = nullptr;
  }
}

CTexturedChunk* CText::quad() {
  // The element's one quad; made again if an assignment of the base part took it away.
  CTexturedChunk* chunk = mChunks.empty() ? nullptr : dynamic_cast<CTexturedChunk*>(mChunks[0].get());
  // A missing chunk, a chunk of another type or extra chunks all lead to a fresh single quad
  // carrying the current texture name.
  if (!chunk || mChunks.size() != 1) {
    mChunks.assign(1, NewQuad());
    chunk = static_cast<CTexturedChunk*>(mChunks[0].get());
    chunk->mHasAlpha = true;
    chunk->mTextureId = mTextureId;
  }
  return chunk;
}

void CText::deleteTexture() {
  // A name from a context that has ended may belong to a live texture of the new one.
  if (mTextureId != 0 && mTextureGeneration == gl_names::Generation()) {
    const GLuint name = mTextureId;
    glDeleteTextures(1, &name);
    CDrawManager::TextureDeleted(name);
  }
  // The id is cleared even when the name belonged to an ended context and was not deleted.
  mTextureId = 0;
}

void CText::init() {
  mText = "";
  mDirty = true;
  // Any earlier texture is released before a new name is generated.
  deleteTexture();
  // Without a current context GL names nothing: the name stays 0, which the draw lists report.
  GLuint name = 0;
  glGenTextures(1, &name);
  mTextureId = name;
  mTextureGeneration = gl_names::Generation();
  quad()->mTextureId = mTextureId;
  mFontProp = kInitialProp;
  mFontAttr = kInitialAttr;
  mShowDebugTextures = false;
  mForcedWidth = mForcedHeight = 0;
  mJustification = 0;
  // The old font handle is dropped; prepareFont loads a fresh one at the next use.
  if (mFontHandle != 0 && gFontMPI) gFontMPI->UnloadFont(mFontHandle);
  mReloadFont = true;
  mFontHandle = 0;
}

void CText::changed() {
  mDirty = true;
  // A draw-managed element rebuilds its texture at once; any other element only stays dirty until
  // getChunks or draw.
  if (mDrawManaged) remakeTexture();
}

void CText::setText(Glib::ustring text) {
  mText = text;
  changed();
}

void CText::setFont(Glib::ustring& path) {
  // Only path, size and encoding force a new font load; attributes and colour are applied on every
  // prepareFont.
  if (path != mFontPath) mReloadFont = true;
  mFontPath = path;
  changed();
}

void CText::setSize(unsigned char size) {
  if (size != mFontProp.size) mReloadFont = true;
  mFontProp.size = size;
  changed();
}

void CText::setEncoding(unsigned long encoding) {
  if (encoding != mFontProp.encoding) mReloadFont = true;
  mFontProp.encoding = encoding;
  changed();
}

void CText::setFontAttributes(tFontAttr attr) {
  mFontAttr = attr;
  changed();
}

void CText::forceRectSize(int width, int height) {
  mForcedWidth = width;
  mForcedHeight = height;
  changed();
}

void CText::setColor(tColor c) {
  mColor = c;
  changed();
}

// Changes no rendering state, so the texture is not marked stale.
void CText::showDebugTextures(bool show) { mShowDebugTextures = show; }

Glib::ustring CText::getText() { return mText; }

tFontAttr CText::getFontAttributes() { return mFontAttr; }

// Measures with whatever font the shared service has selected, so callers run prepareFont first.
int CText::widthOf(const Glib::ustring& text) {
  tRect rect{0, 0, 0, 0};
  gFontMPI->GetStringRect(text, &rect);
  return rect.right - rect.left;
}

int CText::getStringWidth() {
  prepareFont();
  return widthOf(mText);
}

int CText::getFontCapHeight() {
  prepareFont();
  tRect rect{0, 0, 0, 0};
  gFontMPI->GetStringRect("X", &rect);
  // The cap height is taken from the bounding rect of "X".
  return rect.top - rect.bottom;
}

tFontMetrics CText::getFontMetrics() {
  prepareFont();
  tFontMetrics metrics{0, 0, 0, 0};
  gFontMPI->GetFontMetrics(&metrics);
  return metrics;
}

unsigned int CText::nextHighestPowerOfTwo(unsigned int n) {
  uint64_t p = 1;
  while (p < n) p <<= 1;
  // Uses 64 bits so the doubling cannot overflow: 0 gives 1, 5 gives 8, and anything above 2^31
  // clamps to 0x80000000.
  return p > 0x80000000u ? 0x80000000u : static_cast<unsigned int>(p);
}

// The draw lists read fresh chunks because a stale texture is rebuilt here first.
std::vector<boost::shared_ptr<CDrawChunk>>& CText::getChunks() {
  if (mDirty) remakeTexture();
  return mChunks;
}

void CText::prepareFont() {
  // Packs the colour as ARGB: a=255, r=0x10, g=0x20, b=0x30 gives 0xFF102030.
  mFontAttr.color = static_cast<unsigned long>(mColor.a) << 24 | static_cast<unsigned long>(mColor.r) << 16 |
                    static_cast<unsigned long>(mColor.g) << 8 | mColor.b;
  gFontMPI->SetFontAttr(mFontAttr);
  // When the font is loaded and current, it only needs selecting.
  if (!mReloadFont && mFontHandle != 0) {
    if (!gFontMPI->SelectFont(mFontHandle)) Report("*** CText::setFont - could not select font.\n");
    return;
  }
  if (mReloadFont && mFontHandle != 0) gFontMPI->UnloadFont(mFontHandle);
  mFontHandle = gFontMPI->LoadFont(mFontPath, mFontProp);
  // On failure the handle stays 0 and mReloadFont stays set, so the next call tries the load
  // again.
  if (mFontHandle != 0)
    mReloadFont = false;
  else
    Report("*** CText::setFont - could not load font.\n");
}

void CText::draw(tColor* tint) {
  // Invisible or empty text draws nothing.
  if (!mVisible || mText.empty()) return;
  if (mDirty) remakeTexture();
  const GLfixed w = tFixed::FromInt(mTexWidth).raw(), h = tFixed::FromInt(mTexHeight).raw(), one = ONE_X.raw();
  const GLfixed vertices[] = {0, 0, 0, w, 0, 0, 0, h, 0, w, h, 0};
  // The t coordinate is 1 at y=0 and 0 at y=h, so the texture's first row lands on the quad's top
  // edge.
  const GLfixed coords[] = {0, one, one, one, 0, 0, one, 0};
  pushTransform();
  applyColor(tint);
  glBindTexture(GL_TEXTURE_2D, mTextureId);
  // Sets the alpha test to pass only texels with alpha above 0; it only takes effect where
  // GL_ALPHA_TEST is enabled.
  glAlphaFuncx(GL_GREATER, 0);
  glVertexPointer(3, GL_FIXED, 0, vertices);
  glTexCoordPointer(2, GL_FIXED, 0, coords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  popTransform();
}
