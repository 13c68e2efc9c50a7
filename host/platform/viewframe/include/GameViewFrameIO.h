// The device's outside view-frame service, as the script plug-in calls it.
#pragma once
#include <glibmm/ustring.h>

#define VIEWFRAMEIO_API __attribute__((visibility("default")))

class VIEWFRAMEIO_API CGameViewFrameIO {
 public:
  CGameViewFrameIO();
  ~CGameViewFrameIO();
  void ChangeViewFrame(Glib::ustring frame, Glib::ustring layout);
  void ShowVirtualButton(Glib::ustring name, unsigned char show);
  void BlinkVirtualButton(Glib::ustring name, unsigned char blink, unsigned long count);
};
