// Immediate-mode shapes on Mesa: vertex layouts of circles and rectangles, flat and
// per-vertex colours read back, the GL state left behind, and shapes without vertices.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <Sparvo2D/CGraphicShape.h>
#include "Plovix/Tessel/Host/CoreControl.h"
#include "draw/DrawTestSupport.h"
#include "texture/TextureTestSupport.h"

using gltest::Rgba;

namespace {

// Fixed-point shorthand for shape sizes.
tFixed ShapeFixed(double v) { return tFixed::FromReal(v); }

class GraphicShape : public testing::Test {
 protected:
  void SetUp() override {
    texturetest::InitContext();
    // Clearing here gives each test a buffer holding only its own drawing.
    CGraphics2D::Instance()->clearBuffer();
  }
};

// The first n vertices as x, y pairs.
std::vector<double> Vertices(CGraphicShape& s, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(s.getVertexN(i).x.toReal());
    out.push_back(s.getVertexN(i).y.toReal());
  }
  return out;
}

}  // namespace

TEST(GraphicShapeLayout, CircleFanAndCentredRectangle) {
  CGraphicCircle circle;
  circle.setSides(4);
  circle.setRadius(ShapeFixed(10));
  // A fan: the centre, then sides + 1 rim points starting at the top and going counter-clockwise,
  // the last repeating the first; rim point k sits at (-sin(k * 360 / sides), cos(k * 360 /
  // sides)) times the radius.
  EXPECT_EQ((std::vector<double>{0, 0, 0, 10, -10, 0, 0, -10, 10, 0, 0, 10}), Vertices(circle, 6));
  circle.setSides(3);
  circle.setRadius(ONE_X);
  EXPECT_EQ(-sin(tFixed::FromInt(120)), circle.getVertexN(2).x);
  EXPECT_EQ(cos(tFixed::FromInt(120)), circle.getVertexN(2).y);
  EXPECT_EQ(sin(tFixed::FromInt(120)), circle.getVertexN(3).x);

  CGraphicRectangle rectangle;
  rectangle.setWidthHeight(tVect2{ShapeFixed(10), ShapeFixed(4)});
  // Centred on the origin, corners in strip order: bottom left, bottom right, top left, top right.
  EXPECT_EQ((std::vector<double>{-5, -2, 5, -2, -5, 2, 5, 2}), Vertices(rectangle, 4));

  // Access past the arrays is reported and refused.
  Plovix::Tessel::Host::ClearCapturedAsserts();
  // Three reported accesses: setting vertex 4 of 4, reading vertex 9, which gives zero, and
  // reading colour 0 with no colour array, which gives the default colour.
  rectangle.setVertexN(4, tVect2{ShapeFixed(1), ShapeFixed(1)});
  EXPECT_EQ(0.0, rectangle.getVertexN(9).x.toReal());
  EXPECT_EQ(tColor{}.a, rectangle.getColorN(0).a);
  EXPECT_EQ(3u, Plovix::Tessel::Host::CapturedAsserts().size());
}

TEST_F(GraphicShape, ColoursFlatTintedAndPerVertex) {
  CGraphicRectangle flat;
  flat.setWidthHeight(tVect2{ShapeFixed(8), ShapeFixed(8)});
  flat.moveTo(tVect2{ShapeFixed(8), ShapeFixed(8)});
  flat.setColor(tColor{0, 0, 255, 255});
  flat.draw(nullptr);
  tColor red{255, 0, 0, 255};
  flat.moveTo(tVect2{ShapeFixed(24), ShapeFixed(8)});
  // The tint replaces the flat colour: blue drawn with a red tint comes out pure red.
  flat.draw(&red);

  CGraphicCircle circle;
  circle.setSides(16);
  circle.setRadius(ShapeFixed(8));
  circle.moveTo(tVect2{ShapeFixed(48), ShapeFixed(24)});
  // Per-vertex colours: white at the centre, green on the rim.
  circle.setColorArray(nullptr);
  circle.setColorN(0, tColor{255, 255, 255, 255});
  circle.setOuterColor(tColor{0, 255, 0, 255});
  circle.draw(&red);  // per-vertex colours win over the tint

  // At y = 40.5 the line runs through the middle of row 40, so that row is covered exactly.
  tVect2 line[] = {{ShapeFixed(0), ShapeFixed(40.5)}, {ShapeFixed(64), ShapeFixed(40.5)}};
  CGraphicLine l;
  l.setVertexArray(line);
  l.setColor(tColor{255, 255, 0, 255});
  l.draw(nullptr);
  const gltest::Image frame = gltest::SaveFrame("GraphicShape");
  EXPECT_EQ((Rgba{0, 0, 255, 255}), frame.At(8, 8));
  EXPECT_EQ((Rgba{255, 0, 0, 255}), frame.At(24, 8));
  // Row 17 lies 7 pixels below the centre, inside the 8-pixel radius, so it is mostly rim green.
  const Rgba centre = frame.At(48, 24), rim = frame.At(48, 17);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(rim.r, 80);
  EXPECT_GT(rim.g, 200);
  EXPECT_EQ((Rgba{255, 255, 0, 255}), frame.At(30, 40));
  // The state textured drawing expects.
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST_F(GraphicShape, NothingIsDrawnWithoutVerticesOrVisibility) {
  gltest::ResetCalls();
  CGraphicTriangle triangle;
  CGraphicPoint point;
  CGraphicLine line;
  CGraphicRectangle rectangle;
  CGraphicCircle circle;
  // A circle with no sides is reported and has no vertices to draw.
  circle.setRadius(ShapeFixed(5));  // no sides: reported, nothing written
  triangle.draw(nullptr);
  point.draw(nullptr);
  line.draw(nullptr);
  rectangle.draw(nullptr);
  circle.draw(nullptr);
  EXPECT_EQ(0, gltest::Calls().draws());

  tVect2 corners[] = {{ShapeFixed(0), ShapeFixed(0)}, {ShapeFixed(8), ShapeFixed(0)}, {ShapeFixed(0), ShapeFixed(8)}};
  triangle.setVertexArray(corners);
  triangle.setVisibility(false);
  triangle.draw(nullptr);
  // An invisible triangle draws nothing even with vertices set.
  EXPECT_EQ(0, gltest::Calls().draws());
  triangle.setVisibility(true);
  point.setVertexArray(corners);
  triangle.draw(nullptr);
  point.draw(nullptr);
  // With vertices and visibility, the triangle and the point each make one draw.
  EXPECT_EQ(2, gltest::Calls().draws());
}
