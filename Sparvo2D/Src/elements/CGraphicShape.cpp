// The shape base: vertex and colour arrays with checked access, and the GL client-array
// state around the element transform.
#include <Sparvo2D/CGraphicShape.h>

#include <GLES/gl.h>

#include <algorithm>

#include <SparvoJSON/BaseUtils.h>

namespace {
constexpr char kShapeUnit[] = "Sparvo2D/Src/CGraphicShape";

// Reports a failed check through Assert, tagged with the given line, and returns ok; chained with
// &&, a later check is skipped once an earlier one fails.
bool Check(bool ok, int line, const char* message) {
  BaseUtils::Instance()->Assert(ok ? 1 : 0, kShapeUnit, line, "%s", message);
  return ok;
}
}  // namespace

CGraphicShape::CGraphicShape() : mNumVertices(0), mColorCount(0) {}

// A negative count counts as 0, but at least one zero vertex is allocated, so mVertices is never
// null afterwards; for example, count -3 gives one slot and mNumVertices 0.
void CGraphicShape::setVertexArray(int count, tVect2* vertices) {
  const int n = std::max(count, 0);
  mVertices.reset(new tVect2[n > 0 ? n : 1]());
  mNumVertices = n;
  if (vertices && n > 0) std::copy_n(vertices, n, mVertices.get());
}

// The colour array is sized to the current vertex count and filled with opaque white, spare slot
// included. A later setVertexArray changes mNumVertices but not mColorCount, which is why the
// colour getters and setters test both.
void CGraphicShape::setColorArray(tColor* colors) {
  const int n = mNumVertices;
  mColors.reset(new tColor[n > 0 ? n : 1]);
  std::fill_n(mColors.get(), n > 0 ? n : 1, tColor{255, 255, 255, 255});
  mColorCount = n;
  if (colors && n > 0) std::copy_n(colors, n, mColors.get());
}

// Writes only when the array exists and the index is below the vertex count; a failure is reported
// and changes nothing.
void CGraphicShape::setVertexN(unsigned int index, tVect2 vertex) {
  if (Check(mVertices ? true : false, 39, "CGraphicShape::setVertexN null vertex pointer") &&
      Check(index < unsigned(mNumVertices), 40, "CGraphicShape::setVertexN vertexIndex out of bounds"))
    mVertices[index] = vertex;
}

tVect2 CGraphicShape::getVertexN(unsigned int index) {
  if (Check(mVertices ? true : false, 50, "CGraphicShape::getVertexN null vertex pointer") &&
      Check(index < unsigned(mNumVertices), 51, "CGraphicShape::getVertexN vertexIndex out of bounds"))
    return mVertices[index];
  return tVect2{};
}

void CGraphicShape::moveVertexNBy(unsigned int index, tVect2 offset) {
  if (Check(mVertices ? true : false, 61, "CGraphicShape::moveVertexNBy null vertex pointer") &&
      Check(index < unsigned(mNumVertices), 62, "CGraphicShape::moveVertexNBy vertexIndex out of bounds")) {
    mVertices[index].x += offset.x;
    mVertices[index].y += offset.y;
  }
}

void CGraphicShape::setColorN(unsigned int index, tColor color) {
  // The colour array may be shorter than the vertex array when the count changed since.
  if (Check(mColors ? true : false, 72, "CGraphicShape::setColorN null color pointer") &&
      Check(index < unsigned(mNumVertices), 73, "CGraphicShape::setColorN colorIndex out of bounds") &&
      index < unsigned(mColorCount))
    mColors[index] = color;
}

// Gives transparent black whenever a check fails, including an index past the shorter colour
// array.
tColor CGraphicShape::getColorN(unsigned int index) {
  if (Check(mColors ? true : false, 83, "CGraphicShape::getColorN null color pointer") &&
      Check(index < unsigned(mNumVertices), 84, "CGraphicShape::getColorN colorIndex out of bounds") &&
      index < unsigned(mColorCount))
    return mColors[index];
  return tColor{0, 0, 0, 0};
}

// Points GL at two-component fixed-point vertices. The colour array is enabled only when colours
// exist, and texturing is switched off because shapes carry no texture coordinates.
void CGraphicShape::pushTransform() {
  CGraphicElement::pushTransform();
  glVertexPointer(2, GL_FIXED, 0, mVertices.get());
  if (mColors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, mColors.get());
  }
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Undoes pushTransform in reverse order: texturing and texture-coordinate arrays come back
// unconditionally, and the colour array is disabled only if push enabled it, so mColors must not
// change between the two calls.
void CGraphicShape::popTransform() {
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_TEXTURE_2D);
  if (mColors) glDisableClientState(GL_COLOR_ARRAY);
  CGraphicElement::popTransform();
}

// The colour bound applies only when colours exist, since GL reads one colour per drawn vertex.
bool CGraphicShape::canDraw(int count) const {
  // Without enough vertices GL would read past the array (or from address 0).
  return mVertices && count > 0 && count <= mNumVertices && (!mColors || count <= mColorCount);
}
