// CBaseScreen: a screen of widgets described by a JSON file, drawn each frame, passing one
// pressed button per frame to virtual handlers. Titles derive their screens from it.
#pragma once
#include <cstdint>
#include <map>

#include <glibmm/ustring.h>

#include <Sparvo2D/CBillboard.h>
#include <SparvoUI/CBaseComponent.h>
#include <SparvoUI/SparvoUIExport.h>
#include "Plovix/Tessel/AudioMPI.h"
#include "Plovix/Tessel/KernelMPI.h"

class KeyboardManager;

namespace BaseUI {
class CStdButton;
class CScrollWheel;
}  // namespace BaseUI

class SPARVOUI_API CBaseScreen {
 public:
  typedef std::map<Glib::ustring, BaseUI::CBaseComponent*> tComponentMap;

  // The screen file and the folder given to widgets without "RsrcPath".
  // Reads the file once and creates and owns its widgets; an unreadable file gives a screen
  // without widgets. Creates the process-wide keyboard manager when there is none yet.
  CBaseScreen(const Glib::ustring& path, const Glib::ustring& rsrcPath);
  CBaseScreen(const CBaseScreen&) = delete;
  CBaseScreen& operator=(const CBaseScreen&) = delete;

  // Deletes every widget; the keyboard manager stays.
  virtual ~CBaseScreen();
  // Binds the buttons named "BtnA", "BtnB", "BtnDpad" and "BtnHint" (null when not a button).
  virtual void OnScreenInit();
  // Draws every widget; with dispatch, once all are idle, passes one pressed button to its handler
  // and ends A, B and hint highlights older than a second. The overload without one dispatches.
  virtual void OnScreenUpdate(bool dispatch);
  virtual void OnScreenUpdate();
  // Button handlers: true when the press is consumed (its bit is cleared), false to be called again
  // next frame. The defaults consume; the shoulders fall back to OnUp and OnDown.
  virtual bool OnUp();
  virtual bool OnDown();
  virtual bool OnLeft();
  virtual bool OnRight();
  virtual bool OnHint();
  virtual bool OnA();
  virtual bool OnB();
  virtual bool OnLeftShoulder();
  virtual bool OnRightShoulder();
  // Not called by the library; the default does nothing.
  virtual void OnScreenExit();

  // Null, with an assertion, for a name the screen doesn't have.
  BaseUI::CBaseComponent* FindComponent(const Glib::ustring& name);
  // Removes the highlight of BtnA, BtnB and BtnHint.
  void ClearButtonHighlights();

 protected:
  uint32_t mPressedMask;
  uint32_t mReleasedMask;
  BaseUI::CStdButton* mpBtnA;
  BaseUI::CStdButton* mpBtnB;
  BaseUI::CStdButton* mpBtnDpad;
  BaseUI::CStdButton* mpBtnHint;
  KeyboardManager* mpKeyManager;  // process-wide, never deleted here
  tComponentMap mComponents;      // owned widgets by "UniqueName"
  tComponentMap::iterator mIter;
  CBillboard mBillboard;
  int32_t mComponentCount;
  Plovix::Tessel::CAudioMPI mAudioMPI;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  bool mHighlightPendingA;
  bool mHighlightPendingB;
  bool mHighlightPendingHint;
  uint32_t mHighlightStartA;
  uint32_t mHighlightStartB;
  uint32_t mHighlightStartHint;

 private:
  friend class BaseUI::CScrollWheel;  // binds its panel widgets through the table
  void Load(const Glib::ustring& path, const Glib::ustring& rsrcPath);
  // Deletes every widget and empties the table.
  void DropComponents();
  void Dispatch();
  void ServiceHighlight(bool& pending, uint32_t start, BaseUI::CStdButton* button);
};
