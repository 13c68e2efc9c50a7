// The view frame stand-in: hosting and nesting only (see GameViewFrame.h).
#include "GameViewFrame.h"

CGameViewFrame::CGameViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring const& document)
    : mDocument(document) {
  Show(title);
}

// The frame carries the shown title's fields, so that the manager unloads the right module.
void CGameViewFrame::Show(boost::shared_ptr<CAppInterface> title) {
  mHosted = title;
  mLoadedFromModule = title->mLoadedFromModule;
  mModuleHandle = title->mModuleHandle;
  mAppPath = title->mAppPath;
}

void CGameViewFrame::Enter() { mHosted->Enter(); }
void CGameViewFrame::Update() { mHosted->Update(); }
void CGameViewFrame::Exit() { mHosted->Exit(); }
void CGameViewFrame::Suspend() { mHosted->Suspend(); }
void CGameViewFrame::Resume() { mHosted->Resume(); }

void CGameViewFrame::Push(boost::shared_ptr<CAppInterface> title) {
  if (!title) return;
  mNested.push_back(mHosted);
  Show(title);
}

bool CGameViewFrame::Pop() {
  if (mNested.empty()) return true;
  boost::shared_ptr<CAppInterface> below = mNested.back();
  mNested.pop_back();
  Show(below);  // the popped title is released here
  return false;
}

int CGameViewFrame::Size() { return static_cast<int>(mNested.size()) + 1; }

boost::shared_ptr<CAppInterface> CreateViewFrame(boost::shared_ptr<CAppInterface> title, Glib::ustring const& document) {
  return boost::shared_ptr<CAppInterface>(new CGameViewFrame(title, document));
}
