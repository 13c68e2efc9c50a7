// The view frame as the manager meets it: a title that hosts another one on the tablets, and
// into which later titles are pushed. A stand-in until the frame's art, viewport and virtual
// buttons land: it forwards every call to the title it shows.
#pragma once
#include <boost/shared_ptr.hpp>
#include <deque>
#include <glibmm/ustring.h>

#include "AppInterface.h"

class CGameViewFrame : public CAppInterface {
 public:
  CGameViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring const& document);
  void Enter() override;
  void Update() override;
  void Exit() override;
  void Suspend() override;
  void Resume() override;
  // The shown title goes under the given one, which is shown from now on (nothing entered).
  void Push(boost::shared_ptr<CAppInterface> title);
  // Releases the shown title and shows the one below again: false. Without a title below:
  // true and nothing changes (the caller then removes the frame, and its title with it).
  bool Pop();
  // The titles in the frame: the nested ones and the shown one.
  int Size();

 private:
  void Show(boost::shared_ptr<CAppInterface> title);

  boost::shared_ptr<CAppInterface> mHosted;
  std::deque<boost::shared_ptr<CAppInterface>> mNested;
  Glib::ustring mDocument;
};

// The title wrapped in a view frame laid out by the document.
boost::shared_ptr<CAppInterface> CreateViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring const& document);
