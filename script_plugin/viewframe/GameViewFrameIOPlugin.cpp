// PX.GameViewFrameIO: view-frame requests passed to the device's view-frame service, one
// service object per call. A call with too few arguments does nothing.
#include "GameViewFrameIO.h"
#include "appmanager/AppManagerPlugin.h"
#include "values/ScriptArgs.h"

namespace {
int IntArgAt(FnInfo* fn, int i) {
  int n = 0;
  fn->mExtension->GetInt(fn->mExtension, fn->mArgs[i], &n);
  return n;
}
unsigned char ByteArg(FnInfo* fn, int i) {
  int word = 0;
  fn->mExtension->GetBool(fn->mExtension, fn->mArgs[i], &word);
  return static_cast<unsigned char>(word);
}
}  // namespace

void changeViewFrame(FnInfo* fn) {
  if (fn->mArgCount < 2) return;
  Glib::ustring frame = ArgText(fn->mExtension, fn->mArgs[0]);
  Glib::ustring layout = ArgText(fn->mExtension, fn->mArgs[1]);
  CGameViewFrameIO().ChangeViewFrame(frame, layout);
}

void showVirtualButton(FnInfo* fn) {
  if (fn->mArgCount < 2) return;
  Glib::ustring name = ArgText(fn->mExtension, fn->mArgs[0]);
  CGameViewFrameIO().ShowVirtualButton(name, ByteArg(fn, 1));
}

void blinkVirtualButton(FnInfo* fn) {
  if (fn->mArgCount < 3) return;
  Glib::ustring name = ArgText(fn->mExtension, fn->mArgs[0]);
  CGameViewFrameIO().BlinkVirtualButton(name, ByteArg(fn, 1), static_cast<unsigned long>(IntArgAt(fn, 2)));
}
