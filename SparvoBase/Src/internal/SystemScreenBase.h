// The base of the framework's own screens: their description and the locale it was looked up
// in, the layer they draw on (the current one borrowed, or one of their own), the surface and
// art buffers, and a title video held while they are up. Each screen keeps its own order of
// calls; the base only holds the steps.
#pragma once
#include <glibmm/ustring.h>
#include <boost/shared_ptr.hpp>

#include <SparvoBase/AppInterface.h>
#include <SparvoBase/BlitBuffer.h>
#include <SparvoJSON/JsonFile.h>
#include "Plovix/Tessel/DisplayMPI.h"
#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/VideoMPI.h"
#include "internal/SystemScreens.h"

namespace screens {
// The rectangle of all of a buffer's pixels.
inline Plovix::Tessel::tRect Whole(const CBlitBuffer& buffer) {
  return Plovix::Tessel::tRect{0, static_cast<int16_t>(buffer.width), 0, static_cast<int16_t>(buffer.height)};
}
}  // namespace screens

class CSystemScreen : public CAppInterface {
 protected:
  CSystemScreen() = default;

  // Saves the title's locale code for RestoreLocale and answers the device's own, split.
  screens::Locale TakeDeviceLocale();
  void RestoreLocale();
  // The description at path, loaded; a missing file reads as empty.
  void OpenDescription(const Glib::ustring& path);
  // TakeDeviceLocale, then the named description of the platform in that locale.
  void LoadDescription(const char* name);
  // The description's root, or null before there is one.
  const OZM::Value& Description() const;
  // The base folder followed by the description's text under key.
  Glib::ustring AssetPath(const char* key) const;

  // Draws on an existing layer, keeping a copy of its pixels for ReleaseLayer.
  void BorrowLayer(Plovix::Tessel::tDisplayHandle layer);
  // A layer of the screen's own in ARGB8888, not yet registered.
  void CreateOwnLayer(int height, int width);
  // Position 0, 0, the first layer, every screen.
  void RegisterOwnLayer();
  // Undoes the layer: an own one is unregistered and destroyed, a borrowed one gets its pixels
  // back over the whole surface. True when pixels were put back (the caller invalidates).
  bool ReleaseLayer(bool destroyBuffer);

  void HoldTitleVideo() { mTitleVideo.Pause(mVideoMPI, mKernelMPI); }
  void ReleaseTitleVideo() { mTitleVideo.Resume(mVideoMPI); }

  Plovix::Tessel::CDisplayMPI mDisplayMPI;
  Plovix::Tessel::CKernelMPI mKernelMPI;
  Plovix::Tessel::CVideoMPI mVideoMPI;
  Plovix::Tessel::tDisplayHandle mLayer = nullptr;
  bool mOwnLayer = false;
  CBlitBuffer mSurface;
  CBlitBuffer mArt;
  CBlitBuffer mSaved;
  screens::VideoHold mTitleVideo;
  Glib::ustring mSavedLocale;
  boost::shared_ptr<OZM::CJSonFile> mDescription;
};
