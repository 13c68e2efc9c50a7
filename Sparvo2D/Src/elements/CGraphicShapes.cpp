// The five shapes: circle fan, triangle, point, rectangle strip and line.
#include <GLES/gl.h>

#include <Sparvo2D/CGraphicShape.h>
#include <SparvoJSON/BaseUtils.h>

// Invisible shapes and arrays too short for count draw nothing. Otherwise the transform is pushed,
// the tint applied, the draw issued and the state popped, always in that order.
template <typename Draw>
void CGraphicShape::drawWith(tColor* tint, int count, Draw glDraw) {
  if (!mVisible || !canDraw(count)) return;
  pushTransform();
  applyColor(tint);
  glDraw();
  popTransform();
}

void CGraphicCircle::draw(tColor* tint) {
  drawWith(tint, mNumVertices, [this] { glDrawArrays(GL_TRIANGLE_FAN, 0, mNumVertices); });
}

// A circle of sides sides needs sides+2 vertices: the centre, then a rim whose first point is
// repeated at the end to close the fan. For example, 6 sides gives 8 vertices, all zeroed until
// setRadius fills them.
void CGraphicCircle::setSides(unsigned int sides) { setVertexArray(static_cast<int>(sides + 2), nullptr); }

// Vertex 0 is the centre, and vertices 1 and n-1 are both the top point (0, radius). Each step of
// a full turn divided by sides fills one vertex from each end, mirrored in x. With 4 sides, n is
// 6: i=1 sets vertex 2 to (-r,0) and vertex 4 to (r,0), and i=2 writes (0,-r) twice into vertex 3.
void CGraphicCircle::setRadius(tFixed radius) {
  const int n = mNumVertices;
  const int sides = n - 2;
  BaseUtils::Instance()->Assert(sides >= 1 ? 1 : 0, "Sparvo2D/Src/CGraphicShape", __LINE__,
                                "CGraphicCircle::setRadius needs setSides first\n");
  mRadius = radius;
  // The radius is stored even when there are too few vertices, but nothing is computed.
  if (sides < 1) return;
  const tFixed step = tFixed::FromRaw(DEGREES360_X.raw() / sides);
  const int half = sides / 2;
  mVertices[0] = tVect2{};
  mVertices[1] = tVect2{tFixed(), radius};
  mVertices[n - 1] = tVect2{tFixed(), radius};
  for (int i = 1; i <= half; ++i) {
    const tFixed a = tFixed::FromRaw(i * step.raw());
    const tFixed s = radius * sin(a), c = radius * cos(a);
    mVertices[i + 1] = tVect2{-s, c};
    mVertices[n - 1 - i] = tVect2{s, c};
  }
}

void CGraphicCircle::setOuterColor(tColor color) {
  // Starts at 1 so the centre keeps its own colour; setColorN silently skips indices beyond the
  // colour array.
  for (int i = 1; i < mNumVertices; ++i) setColorN(static_cast<unsigned>(i), color);
}

void CGraphicTriangle::draw(tColor* tint) {
  drawWith(tint, 3, [] { glDrawArrays(GL_TRIANGLES, 0, 3); });
}

void CGraphicTriangle::setVertexArray(tVect2* vertices) { CGraphicShape::setVertexArray(3, vertices); }

void CGraphicPoint::draw(tColor* tint) {
  drawWith(tint, 1, [this] {
    glPointSizex(mPointSize.raw());
    glDrawArrays(GL_POINTS, 0, 1);
  });
}

void CGraphicPoint::setVertexArray(tVect2* vertices) { CGraphicShape::setVertexArray(1, vertices); }

void CGraphicPoint::setPointSize(tFixed size) { mPointSize = size; }

tFixed CGraphicPoint::getPointSize() { return mPointSize; }

void CGraphicRectangle::draw(tColor* tint) {
  drawWith(tint, 4, [] { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); });
}

void CGraphicRectangle::setVertexArray(tVect2* vertices) { CGraphicShape::setVertexArray(4, vertices); }

void CGraphicRectangle::setWidthHeight(tVect2 size) {
  // Allocates the four corners if they are missing; a larger existing array is kept as it is.
  if (!mVertices || mNumVertices < 4) setVertexArray(nullptr);
  // Halves are taken by raw division, so the quad is centred on the origin. For example, size
  // (10,4) gives corners at ±5 and ±2, ordered for a triangle strip.
  const tFixed hw = tFixed::FromRaw(size.x.raw() / 2), hh = tFixed::FromRaw(size.y.raw() / 2);
  mVertices[0] = tVect2{-hw, -hh};
  mVertices[1] = tVect2{hw, -hh};
  mVertices[2] = tVect2{-hw, hh};
  mVertices[3] = tVect2{hw, hh};
}

void CGraphicLine::draw(tColor* tint) {
  drawWith(tint, 2, [this] {
    glLineWidthx(mLineWidth.raw());
    glDrawArrays(GL_LINES, 0, 2);
  });
}

void CGraphicLine::setVertexArray(tVect2* vertices) { CGraphicShape::setVertexArray(2, vertices); }

void CGraphicLine::setLineWidth(tFixed width) { mLineWidth = width; }

tFixed CGraphicLine::getLineWidth() { return mLineWidth; }
