// Immediate drawing support of graphic elements: the GL model-view transform, the current
// colour and the registration-point mark.
#include <GLES/gl.h>

#include <Sparvo2D/CGraphicElement.h>

void CGraphicElement::pushPlacement() {
  glPushMatrix();
  if (mPos.x.raw() != 0 || mPos.y.raw() != 0 || mPos.z.raw() != 0)
    glTranslatex(mPos.x.raw(), mPos.y.raw(), mPos.z.raw());
  if (mRotation.raw() != 0) glRotatex(mRotation.raw(), 0, 0, ONE_X.raw());
  if (mScale.x != ONE_X || mScale.y != ONE_X) glScalex(mScale.x.raw(), mScale.y.raw(), ONE_X.raw());
}

void CGraphicElement::pushTransform() {
  // The same transform as getMatrix(): translate, rotate, scale, registration point to 0.
  pushPlacement();
  if (mReg.x.raw() != 0 || mReg.y.raw() != 0) glTranslatex(-mReg.x.raw(), -mReg.y.raw(), 0);
}

void CGraphicElement::popTransform() { glPopMatrix(); }

void CGraphicElement::applyColor(tColor* color) {
  const tColor c = color ? *color : mColor;
  glColor4ub(c.r, c.g, c.b, c.a);
}

void CGraphicElement::drawRegPoint(tFixed size, tColor* color) {
  pushPlacement();
  const tColor saved = mColor;
  mColor = tColor{255, 255, 0, 255};
  applyColor(color);
  mColor = saved;
  static const GLfixed origin[2] = {0, 0};
  glVertexPointer(2, GL_FIXED, 0, origin);
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glPointSizex(size.raw());
  glDrawArrays(GL_POINTS, 0, 1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_TEXTURE_2D);
  popTransform();
}
