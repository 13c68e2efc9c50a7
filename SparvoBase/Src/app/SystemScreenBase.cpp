/*
 * The base that system screens share. It handles three things: the locale (the device locale is
 * taken and the user's code saved so Exit can restore it), the JSON description whose members name
 * asset files, and the display layer. The layer is either borrowed from another owner, with a
 * snapshot of its pixels to put back, or created, registered and destroyed by the screen itself.
 * TakeDeviceLocale must run before RestoreLocale, and OpenDescription before Description or
 * AssetPath.
 */
#include "internal/SystemScreenBase.h"

#include <SparvoJSON/SystemData.h>
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;

screens::Locale CSystemScreen::TakeDeviceLocale() {
  screens::Locale locale = screens::ResetLocale();
  mSavedLocale = locale.saved;
  return locale;
}

void CSystemScreen::RestoreLocale() { CSystemData::Instance()->SetLocaleCode(mSavedLocale); }

void CSystemScreen::OpenDescription(const Glib::ustring& path) {
  // Replaces any earlier description. The result of Load is not checked.
  mDescription.reset(new OZM::CJSonFile(path, false));
  mDescription->Load();
}

void CSystemScreen::LoadDescription(const char* name) {
  const screens::Locale locale = TakeDeviceLocale();
  OpenDescription(screens::DescriptionPath(name, locale));
}

// Gives the null value when no description has been opened.
const OZM::Value& CSystemScreen::Description() const { return mDescription ? mDescription->mRoot : OZM::Value::null; }

Glib::ustring CSystemScreen::AssetPath(const char* key) const {
  return Glib::ustring(CSystemData::Instance()->GetBasePath()) +
         jsonlookup::Text(jsonlookup::Member(Description(), key));
}

// Snapshots the borrowed layer's pixels so that ReleaseLayer can put them back.
void CSystemScreen::BorrowLayer(tDisplayHandle layer) {
  mOwnLayer = false;
  mLayer = layer;
  mSurface.setFromDisplayHandle(mLayer);
  mSaved.createFromBuffer(mSurface);
}

// Height comes first and width second, each narrowed to unsigned short. The layer is not shown
// until RegisterOwnLayer runs.
void CSystemScreen::CreateOwnLayer(int height, int width) {
  mLayer = mDisplayMPI.CreateHandle(static_cast<unsigned short>(height), static_cast<unsigned short>(width),
                                    kPixelFormatARGB8888, nullptr);
  mOwnLayer = true;
  mSurface.setFromDisplayHandle(mLayer);
}

void CSystemScreen::RegisterOwnLayer() { mDisplayMPI.Register(mLayer, 0, 0, kDisplayOnLayer1, 0xFFFFFFFFul); }

// An owned layer is unregistered and destroyed, while a borrowed one gets its snapshot copied
// back. Either way the handle is cleared. Returns true only for a borrowed layer.
bool CSystemScreen::ReleaseLayer(bool destroyBuffer) {
  const bool borrowed = mLayer != nullptr && !mOwnLayer;
  if (mOwnLayer) {
    mDisplayMPI.UnRegister(mLayer, 0);
    mDisplayMPI.DestroyHandle(mLayer, destroyBuffer);
  } else if (borrowed) {
    mSurface.blitFromBuffer(mSaved, screens::Whole(mSurface), 0, 0, false);
  }
  mLayer = nullptr;
  mOwnLayer = false;
  return borrowed;
}
