// Billboards: the quad and its texture, sheet pictures and sub-rectangles, immediate drawing.
#include <Sparvo2D/CBillboard.h>

#include <GLES/gl.h>

#include <Sparvo2D/CDrawManager.h>
#include <Sparvo2D/CGraphics2D.h>
#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTextureSheet.h>
#include <SparvoJSON/BaseUtils.h>

namespace {
// Unit name passed to every assertion in this file.
constexpr char kBillboardUnit[] = "Sparvo2D/Src/CBillboard";

// Converts a whole pixel count to fixed point.
tFixed PixelsOf(int32_t n) { return tFixed::FromInt(n); }

// (a << 16) / b in 64 bits, truncated toward zero.
tFixed Ratio(tFixed a, tFixed b) {
  // Example: a of 32 pixels and b of 128 pixels give 0.25, raw 16384. b must not be zero;
  // setTextureCoords checks the size before calling this.
  return tFixed::FromRaw(static_cast<int32_t>((static_cast<int64_t>(a.raw()) << 16) / b.raw()));
}
}  // namespace

// Every constructor starts with a fresh, untextured quad from init.
CBillboard::CBillboard() : mWidth(), mHeight() { init(); }

CBillboard::CBillboard(const Glib::ustring& name, bool visible) : CBillboard() {
  loadTexture(name, nullptr);
  setVisibility(visible);
}

CBillboard::CBillboard(const Glib::ustring& name, CTextureSheet* sheet, bool visible) : CBillboard() {
  loadTexture(name, sheet);
  setVisibility(visible);
}

CBillboard::~CBillboard() = default;

// Replaces all chunks with one quad. Its indices form the triangles 0-1-2 and 2-1-3, which share
// the edge from 1 to 2 and match the vertex order that setVertices and applyTexture use.
void CBillboard::init() {
  boost::shared_ptr<CTexturedChunk> chunk(new CTexturedChunk(4, 6));
  chunk->mIndices = {0, 1, 2, 2, 1, 3};
  mChunks.assign(1, chunk);
}

// Null when there are no chunks or the first chunk is not a CTexturedChunk.
CTexturedChunk* CBillboard::quad() const {
  return mChunks.empty() ? nullptr : dynamic_cast<CTexturedChunk*>(mChunks[0].get());
}

// Never edits the current chunk in place, since copied elements share chunk pointers. The old
// chunk is removed from the draw manager before the swap and the edited copy is added after it, so
// the lists see a new chunk.
template <typename Change>
void CBillboard::changeQuad(Change change) {
  if (!quad()) init();
  const boost::shared_ptr<CDrawChunk> old = mChunks[0];
  if (mDrawManaged) CDrawManager::Instance()->remove(shared_from_this(), old);
  boost::shared_ptr<CTexturedChunk> copy(new CTexturedChunk(*quad()));
  change(*copy);
  mChunks[0] = copy;
  if (mDrawManaged) CDrawManager::Instance()->add(shared_from_this(), copy);
}

void CBillboard::clearTexture() {
  if (mDrawManaged && !mChunks.empty()) CDrawManager::Instance()->remove(shared_from_this(), mChunks[0]);
  init();
}

// Sizes the billboard from the texture's pixel size and builds a quad from (0, 0) to (w, h), with
// t equal to 0 on the y = h edge. Example: 64 by 32 gives vertices (0, 32), (64, 32), (0, 0) and
// (64, 0). A null alpha pointer uses the chunk's one-argument setTexture.
bool CBillboard::applyTexture(boost::shared_ptr<CTexture> texture, const bool* alpha) {
  BaseUtils::Instance()->Assert(texture ? 1 : 0, kBillboardUnit, __LINE__,
                                " CBillboard::setTexture(boost::shared_ptr<CTexture> newTexture) texure not valid\n");
  if (!texture) return false;
  mWidth = PixelsOf(texture->mInfo.width);
  mHeight = PixelsOf(texture->mInfo.height);
  const tFixed w = mWidth, h = mHeight;
  changeQuad([&](CTexturedChunk& chunk) {
    if (alpha)
      chunk.setTexture(texture, *alpha);
    else
      chunk.setTexture(texture);
    chunk.mVertices.assign(4, tVect3{});
    chunk.mVertices[0].y = chunk.mVertices[1].y = h;
    chunk.mVertices[1].x = chunk.mVertices[3].x = w;
    chunk.mTexCoords = {{tFixed(), tFixed()}, {ONE_X, tFixed()}, {tFixed(), ONE_X}, {ONE_X, ONE_X}};
  });
  return true;
}

bool CBillboard::setTexture(boost::shared_ptr<CTexture> texture) { return applyTexture(texture, nullptr); }

bool CBillboard::setTexture(boost::shared_ptr<CTexture> texture, bool alpha) { return applyTexture(texture, &alpha); }

bool CBillboard::loadTexture(const Glib::ustring& name, CTextureSheet* sheet) {
  if (sheet) {
    const tTextureSheetElement e = sheet->getElement(name);
    if (!e.texture) return false;
    setTexture(e.texture);
    // setTexture has just set mWidth and mHeight to the sheet texture's full size. That lets
    // setTextureCoords turn the element's pixel rectangle into fractions.
    setTextureCoords(e.p1, e.p2);
    CGraphics2D::Instance()->mDebug.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "moving registration point to %f, %f.\n",
                                             e.p1.x.toReal(), (mHeight - e.p2.y).toReal());
    // In place, on the copy the sub-rectangle just made: the crop rectangle's y1 and x2 play
    // no part.
    const tFixed dx = e.p1.x + e.cropRect.x1 + e.regPoint.x;
    const tFixed dy = mHeight - e.regPoint.y - e.p2.y - e.cropRect.y2;
    for (tVect3& v : quad()->mVertices) {
      v.x -= dx;
      v.y -= dy;
    }
    // The vertices were moved in place, with no remove or add, so draw-managed lists need the
    // dirty mark to upload them.
    if (mDrawManaged) markDirtyVertices();
    return true;
  }
  boost::shared_ptr<CTexture> texture = CTextureManager::Instance()->load(name, true, false, false);
  BaseUtils::Instance()->Assert(texture ? 1 : 0, kBillboardUnit, __LINE__,
                                " CBillboard::loadTexture texure %s not found\n", name.c_str());
  if (!texture) return false;
  return setTexture(texture);
}

// Corner order is (x1, y1), (x2, y1), (x1, y2), (x2, y2), the order the quad's indices and the
// drawn strip expect. Each z keeps its old value.
void CBillboard::setVertices(tFixed x1, tFixed y1, tFixed x2, tFixed y2) {
  changeQuad([&](CTexturedChunk& chunk) {
    chunk.mVertices.resize(4);
    chunk.mVertices[0].x = x1, chunk.mVertices[0].y = y1;
    chunk.mVertices[1].x = x2, chunk.mVertices[1].y = y1;
    chunk.mVertices[2].x = x1, chunk.mVertices[2].y = y2;
    chunk.mVertices[3].x = x2, chunk.mVertices[3].y = y2;
  });
}

void CBillboard::setTexCoords(tFixed s1, tFixed t1, tFixed s2, tFixed t2) {
  changeQuad([&](CTexturedChunk& chunk) { chunk.mTexCoords = {{s1, t1}, {s2, t1}, {s1, t2}, {s2, t2}}; });
  CGraphics2D::Instance()->mDebug.DebugOut(Plovix::Tessel::kDbgLvlVerbose,
                                           "setting texture coordinates to: %f, %f, %f, %f\n", s1.toReal(), t1.toReal(),
                                           s2.toReal(), t2.toReal());
}

// Takes a pixel rectangle measured downward from the top and flips y through h. Example: w 128, h
// 64 and rectangle (0, 0) to (32, 16) give vertices (0, 64), (32, 64), (0, 48), (32, 48), with s
// from 0 to 0.25 and t from 0 to 0.25.
void CBillboard::setTextureCoords(tFixed x1, tFixed y1, tFixed x2, tFixed y2) {
  const tFixed w = mWidth, h = mHeight;
  changeQuad([&](CTexturedChunk& chunk) {
    chunk.mVertices.resize(4);
    chunk.mVertices[0].x = x1, chunk.mVertices[0].y = h - y1;
    chunk.mVertices[1].x = x2, chunk.mVertices[1].y = h - y1;
    chunk.mVertices[2].x = x1, chunk.mVertices[2].y = h - y2;
    chunk.mVertices[3].x = x2, chunk.mVertices[3].y = h - y2;
    const bool sized = w.raw() != 0 && h.raw() != 0;
    BaseUtils::Instance()->Assert(sized ? 1 : 0, kBillboardUnit, __LINE__,
                                  "CBillboard::setTextureCoords - Cannot set texture coords, billboard has no size\n");
    // Without a size there is nothing to divide by: the coordinates stay as they were.
    if (!sized) return;
    const tFixed s1 = Ratio(x1, w), s2 = Ratio(x2, w), t1 = Ratio(y1, h), t2 = Ratio(y2, h);
    chunk.mTexCoords = {{s1, t1}, {s2, t1}, {s1, t2}, {s2, t2}};
  });
}

void CBillboard::setTextureCoords(tVect2 p1, tVect2 p2) { setTextureCoords(p1.x, p1.y, p2.x, p2.y); }

// Skips drawing when the billboard is hidden, sizeless or untextured, or has fewer than the four
// vertices and coordinates that glDrawArrays reads.
void CBillboard::draw(tColor* tint) {
  const CTexturedChunk* chunk = quad();
  if (!mVisible || mWidth.raw() == 0 || mHeight.raw() == 0 || !chunk || !chunk->mTexture) return;
  if (chunk->mVertices.size() < 4 || chunk->mTexCoords.size() < 4) return;
  pushTransform();
  applyColor(tint);
  glBindTexture(GL_TEXTURE_2D, chunk->mTexture->mTextureId);
  // These pointers address client memory. GL reads them that way only while no array buffer is
  // bound, and the draw lists unbind theirs after drawing.
  glVertexPointer(3, GL_FIXED, 0, chunk->mVertices.data());
  glTexCoordPointer(2, GL_FIXED, 0, chunk->mTexCoords.data());
  // The strip 0, 1, 2, 3 gives the same two triangles as the quad's index list.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  popTransform();
}

// Returns 0 when there is no textured quad or no texture.
uint32_t CBillboard::getTextureId() const {
  const CTexturedChunk* chunk = quad();
  return chunk && chunk->mTexture ? chunk->mTexture->mTextureId : 0;
}

boost::shared_ptr<CTexture> CBillboard::getTexture() const {
  const CTexturedChunk* chunk = quad();
  return chunk ? chunk->mTexture : boost::shared_ptr<CTexture>();
}
