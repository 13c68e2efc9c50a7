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
  // Sets the common members only: empty type name, null JSON, position 0, idle; the widget's own
  // constructor fills them from its JSON object.
  CBaseComponent();
  CBaseComponent(const CBaseComponent& other) = default;
  CBaseComponent& operator=(const CBaseComponent& other) = default;

  // Slot order is part of the library's interface.
  virtual ~CBaseComponent();
  // Builds the graphic elements from the JSON description; each concrete constructor calls it.
  virtual void Init() = 0;
  // Called by the screen once per frame, widgets in name order.
  virtual void Draw() = 0;
  // Shows or hides the widget's elements; IsVisible asks the element, not the visible flag.
  virtual void SetVisibility(bool visible) = 0;
  virtual bool IsVisible() = 0;
  // Place the widget at a position (16.16 pixels) or by an offset; the base does nothing.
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
