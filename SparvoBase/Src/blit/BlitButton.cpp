// Image buttons (see BlitButton.h).
#include <SparvoBase/BlitButton.h>

using namespace Plovix::Tessel;

// No images, empty rectangles, not pressed.
CBlitButton::CBlitButton() : mImageRect{0, 0, 0, 0}, mPosRect{0, 0, 0, 0}, mPressed(false) {}

// The position rectangle takes the image rectangle's size at (x, y).
CBlitButton::CBlitButton(boost::shared_ptr<CBlitBuffer> up, boost::shared_ptr<CBlitBuffer> down, tRect imageRect,
                         unsigned short x, unsigned short y)
    : mUp(up), mDown(down), mImageRect(imageRect), mPosRect{0, 0, 0, 0}, mPressed(false) {
  setPos(x, y);
}

void CBlitButton::setImageBuffers(boost::shared_ptr<CBlitBuffer> up, boost::shared_ptr<CBlitBuffer> down,
                                  boost::shared_ptr<CBlitBuffer> highlight) {
  mUp = up;
  mDown = down;
  mHighlight = highlight;
}

// Recomputes the position rectangle for the new size, keeping the top-left corner.
void CBlitButton::setImageRect(tRect imageRect) {
  mImageRect = imageRect;
  setPos(static_cast<unsigned short>(mPosRect.left), static_cast<unsigned short>(mPosRect.top));
}

// For example, an image rectangle from left 10 to right 50 and top 0 to bottom 20, placed at (100,
// 30), gives right 140 and bottom 50. Values above 32767 become negative in the int16_t fields.
void CBlitButton::setPos(unsigned short x, unsigned short y) {
  mPosRect.left = static_cast<int16_t>(x);
  mPosRect.top = static_cast<int16_t>(y);
  mPosRect.right = static_cast<int16_t>(x + (mImageRect.right - mImageRect.left));
  mPosRect.bottom = static_cast<int16_t>(y + (mImageRect.bottom - mImageRect.top));
}

tRect CBlitButton::getPosRect() const { return mPosRect; }

// Always blended. Skipped when the image or the target is missing.
void CBlitButton::Draw(const boost::shared_ptr<CBlitBuffer>& image, CBlitBuffer* buffer) {
  if (!image || buffer == nullptr) return;
  buffer->blitFromBuffer(*image, mImageRect, mPosRect.left, mPosRect.top, true);
}

// mPressed records which image was drawn last, even if Draw skipped it.
void CBlitButton::addUpToBuffer(CBlitBuffer* buffer) {
  Draw(mUp, buffer);
  mPressed = false;
}

void CBlitButton::addDownToBuffer(CBlitBuffer* buffer) {
  Draw(mDown, buffer);
  mPressed = true;
}

// The highlight leaves mPressed as it was.
void CBlitButton::addHighlightToBuffer(CBlitBuffer* buffer) { Draw(mHighlight, buffer); }

// Every edge is inclusive, so with left 100 and right 140, x 140 still hits.
bool CBlitButton::checkHit(unsigned short x, unsigned short y) const {
  return mPosRect.left <= x && x <= mPosRect.right && mPosRect.top <= y && y <= mPosRect.bottom;
}
