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
  CBaseScreen(const Glib::ustring& path, const Glib::ustring& rsrcPath);
  CBaseScreen(const CBaseScreen&) = delete;
  CBaseScreen& operator=(const CBaseScreen&) = delete;

  virtual ~CBaseScreen();
  virtual void OnScreenInit();
  virtual void OnScreenUpdate(bool dispatch);
  virtual void OnScreenUpdate();
  virtual bool OnUp();
  virtual bool OnDown();
  virtual bool OnLeft();
  virtual bool OnRight();
  virtual bool OnHint();
  virtual bool OnA();
  virtual bool OnB();
  virtual bool OnLeftShoulder();
  virtual bool OnRightShoulder();
  virtual void OnScreenExit();

  // Null, with an assertion, for a name the screen doesn't have.
  BaseUI::CBaseComponent* FindComponent(const Glib::ustring& name);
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
