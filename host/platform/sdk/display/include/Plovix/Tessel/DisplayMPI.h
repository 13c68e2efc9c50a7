// SDK display service: surfaces in the device's pixel formats, shown as layers on the screen.
#pragma once
#include "Plovix/Tessel/Export.h"
#include "Plovix/Tessel/TesselTypes.h"

namespace Plovix {
namespace Tessel {

typedef void* tDisplayHandle;

// Layers of a higher order are shown over those of a lower one.
enum tDisplayZOrder {
  kDisplayOnBottom = 0,
  kDisplayOnLayer1 = 1,
  kDisplayOnLayer2 = 2,
  kDisplayOnOverlay = 3,
};

// Viewport modes: the whole surface, or a screen-sized window at the surface's centre.
enum tDisplayViewport {
  kDisplayViewportFull = 0,
  kDisplayViewportCentered = 1,
};

struct tDisplayScreenStats {
  unsigned short height;
  unsigned short width;
  tPixelFormat format;
  unsigned long pitch;
};

class TESSEL_API CDisplayMPI {
 public:
  CDisplayMPI();
  ~CDisplayMPI();

  // A new surface of rows x columns; null on failure. Without memory the service allocates it.
  tDisplayHandle CreateHandle(unsigned short rows, unsigned short columns, tPixelFormat format, unsigned char* memory);
  tErrType Register(tDisplayHandle handle, short x, short y, tDisplayZOrder z, unsigned long screen);
  tErrType UnRegister(tDisplayHandle handle, unsigned long screen);
  tErrType DestroyHandle(tDisplayHandle handle, unsigned char destroyMemory);

  unsigned char* GetBuffer(tDisplayHandle handle) const;
  unsigned short GetWidth(tDisplayHandle handle) const;
  unsigned short GetHeight(tDisplayHandle handle) const;
  unsigned short GetPitch(tDisplayHandle handle) const;
  tPixelFormat GetPixelFormat(tDisplayHandle handle) const;

  // The topmost layer shown (of that format); null when none.
  tDisplayHandle GetCurrentDisplayHandle();
  tDisplayHandle GetCurrentDisplayHandle(tPixelFormat format);
  const tDisplayScreenStats* GetScreenStats(unsigned long screen) const;

  tErrType GetViewport(tDisplayHandle handle, short& x, short& y, unsigned short& width, unsigned short& height);
  tErrType SetViewport(tDisplayHandle handle, tDisplayViewport mode);
  tErrType SetViewport(tDisplayHandle handle, short x, short y, unsigned short width, unsigned short height);
  // Opacity in percent (100 opaque); disabled means opaque.
  tErrType SetAlpha(tDisplayHandle handle, unsigned char alpha, unsigned char enable);
  // Moves a layer to (x, y) and shows `width` x `height` of it from its top-left corner.
  tErrType SetWindowPosition(tDisplayHandle handle, short x, short y, unsigned short width, unsigned short height,
                             unsigned char visible);
  tErrType Invalidate(unsigned long screen, tRect* dirty);
  tErrType SwapBuffers(tDisplayHandle handle, unsigned char waitVSync);

  // Whether the screen turns with the device by itself (non-zero: it does).
  tErrType SetAutoRotation(unsigned char enable);
  // Turns the layer's picture to an orientation (0 to 3, quarter turns).
  tErrType SetOrientation(tDisplayHandle handle, int orientation);
  // Panel settings of a screen (display 0 on the device).
  tErrType SetBrightness(unsigned long screen, signed char brightness);
  tErrType SetContrast(unsigned long screen, signed char contrast);
  tErrType SetBacklight(unsigned long screen, signed char backlight);
  signed char GetBrightness(unsigned long screen) const;
  signed char GetContrast(unsigned long screen) const;
  signed char GetBacklight(unsigned long screen) const;
};

}  // namespace Tessel
}  // namespace Plovix
