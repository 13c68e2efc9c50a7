// The framework's software pixel buffer in the SDK pixel formats (ARGB4444, RGB565,
// ARGB8888, RGB888, planar YUV420): fills, copies and blends in integer arithmetic, conversion
// into ARGB8888, pre-mixing and PNG loading. It owns its memory or aliases a display surface.
#pragma once
#include <SparvoBase/SparvoBaseExport.h>
#include <glibmm/ustring.h>
#include <boost/shared_array.hpp>
#include "Plovix/Tessel/TesselTypes.h"

class SPARVOBASE_API CBlitBuffer {
 public:
  // Empty: no pixels, size 0.
  CBlitBuffer();
  ~CBlitBuffer();
  // Copies share the owned memory; it goes with the last holder.
  CBlitBuffer(const CBlitBuffer&) = default;
  CBlitBuffer& operator=(const CBlitBuffer&) = default;

  // A new ARGB8888 buffer (contents not cleared).
  void createNew(int width, int height);
  // Loads a PNG file as ARGB8888; a failure leaves the buffer as it was.
  void createFromPng(const Glib::ustring& path);
  // A deep copy of src, in its format.
  void createFromBuffer(const CBlitBuffer& src);
  // Aliases a display surface; valid only while the surface exists.
  void setFromDisplayHandle(void* displayHandle);

  // Fills a rectangle of this buffer; blends when blend is set and a is below 255.
  void blitRect(Plovix::Tessel::tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                bool blend);
  // Copies or blends the rectangle srcRect of an ARGB8888 src to (x, y). A right below the left
  // (a bottom below the top) mirrors horizontally (vertically).
  void blitFromBuffer(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect, long x, long y, bool blend);
  // Fills this whole ARGB8888 buffer with srcRect of a 16- or 24-bit src.
  void copyNon8888To8888(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect);
  // Makes this ARGB8888 buffer opaque over an ARGB8888 background whose pixel (x + j, y + i)
  // lies under pixel (j, i); the mask may be null.
  void preMixWithBuffer(const CBlitBuffer& background, long x, long y, CBlitBuffer* mask);

  // Per-format workers of the three operations above; the caller vouches for the format.
  void blitRectTo4444(Plovix::Tessel::tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                      bool blend);
  void blitRectTo565(Plovix::Tessel::tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                     bool blend);
  void blitRectTo8888(Plovix::Tessel::tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                      bool blend);
  void blitRectTo888(Plovix::Tessel::tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                     bool blend);
  void blitRectToYUV420(Plovix::Tessel::tRect rect, unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                        bool blend);
  void blitFromBufferTo4444(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect, long x, long y, bool blend);
  void blitFromBufferTo565(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect, long x, long y, bool blend);
  void blitFromBufferTo8888(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect, long x, long y, bool blend);
  void blitFromBufferTo888(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect, long x, long y, bool blend);
  void blitFromBufferToYUV420(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect, long x, long y, bool blend);
  void copy4444To8888(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect);
  void copy565To8888(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect);
  void copy888To8888(const CBlitBuffer& src, Plovix::Tessel::tRect srcRect);

  int width;
  int height;
  int pitch;                                       // bytes from one row to the next
  unsigned char* pixels;                           // row 0
  int format;                                      // a Plovix::Tessel::tPixelFormat
  boost::shared_array<unsigned char> ownedPixels;  // empty while aliasing a surface
};
