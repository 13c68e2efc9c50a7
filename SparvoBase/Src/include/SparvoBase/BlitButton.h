// An on-screen button drawn from blit buffers: released, pressed and highlight images, the
// part of them drawn, its place on the screen and an inclusive hit test. Copies share images.
#pragma once
#include <boost/shared_ptr.hpp>

#include <SparvoBase/BlitBuffer.h>
#include <SparvoBase/SparvoBaseExport.h>
#include "Plovix/Tessel/TesselTypes.h"

class SPARVOBASE_API CBlitButton {
 public:
  // The images are shared with the caller; without images the button draws nothing.
  CBlitButton();
  CBlitButton(boost::shared_ptr<CBlitBuffer> up, boost::shared_ptr<CBlitBuffer> down, Plovix::Tessel::tRect imageRect,
              unsigned short x, unsigned short y);

  // Shares the three images; an empty pointer draws nothing for its state.
  void setImageBuffers(boost::shared_ptr<CBlitBuffer> up, boost::shared_ptr<CBlitBuffer> down,
                       boost::shared_ptr<CBlitBuffer> highlight);
  // Keeps the button's left and top; its right and bottom follow the new size.
  void setImageRect(Plovix::Tessel::tRect imageRect);
  void setPos(unsigned short x, unsigned short y);
  Plovix::Tessel::tRect getPosRect() const;
  // Blend the state's image into the buffer at the button's place (nothing without an image).
  void addUpToBuffer(CBlitBuffer* buffer);
  void addDownToBuffer(CBlitBuffer* buffer);
  void addHighlightToBuffer(CBlitBuffer* buffer);
  // Inside, right and bottom edges included.
  bool checkHit(unsigned short x, unsigned short y) const;
  bool isPressed() const { return mPressed; }

 private:
  void Draw(const boost::shared_ptr<CBlitBuffer>& image, CBlitBuffer* buffer);

  boost::shared_ptr<CBlitBuffer> mUp;
  boost::shared_ptr<CBlitBuffer> mDown;
  boost::shared_ptr<CBlitBuffer> mHighlight;
  Plovix::Tessel::tRect mImageRect;
  Plovix::Tessel::tRect mPosRect;
  bool mPressed;
};
