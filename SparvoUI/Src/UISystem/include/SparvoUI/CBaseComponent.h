// BaseUI::CBaseComponent: the abstract base of every widget, built from one JSON object.
#pragma once
#include <cstdint>

#include <glibmm/ustring.h>

#include <Sparvo2D/Vectors.h>
#include <SparvoJSON/JsonValue.h>
#include <SparvoUI/SparvoUIExport.h>

namespace BaseUI {

class SPARVOUI_API CBaseComponent {
 public:
  CBaseComponent();
  CBaseComponent(const CBaseComponent& other) = default;
  CBaseComponent& operator=(const CBaseComponent& other) = default;

  // Slot order is part of the library's interface.
  virtual ~CBaseComponent();
  virtual void Init() = 0;
  virtual void Draw() = 0;
  virtual void SetVisibility(bool visible) = 0;
  virtual bool IsVisible() = 0;
  virtual void MoveTo(tVect3 v);
  virtual void MoveBy(tVect3 v);

  Glib::ustring mTypeName;
  bool mVisible;
  int32_t mReserved0;  // set to 0 and copied, never read
  int32_t mReserved1;
  OZM::Value mJson;
  tFixed mX;
  tFixed mY;
  tFixed mThird;  // z, or a label's text width
  bool mIdle;     // the screen takes input only while every widget is idle
};

}  // namespace BaseUI
