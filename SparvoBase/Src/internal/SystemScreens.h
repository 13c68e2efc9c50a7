// What the system screens share: finding a screen's description for the platform and the
// device's own locale, holding a running video while a screen is up, and keeping the title's
// key latches clear.
#pragma once
#include <glibmm/ustring.h>

#include "Plovix/Tessel/KernelMPI.h"
#include "Plovix/Tessel/VideoMPI.h"

namespace screens {

struct Locale {
  Glib::ustring saved;  // the title's code, put back when the screen leaves
  Glib::ustring language;
  Glib::ustring country;
};

// Splits a code of the form "en-us"; a code too short for a part leaves that part empty, so
// the lookup falls through to the plain file.
Locale SplitLocale(const Glib::ustring& code);

// Saves the current locale code, falls back to the device's own and splits that.
Locale ResetLocale();

// The asset folder of the platform type; empty on types without screen descriptions.
Glib::ustring AssetFolder();

// The first of the localised, language-only and plain descriptions that exists (the plain one
// untested); empty on types without screen descriptions.
Glib::ustring DescriptionPath(const Glib::ustring& name, const Locale& locale);

// Pauses the current video at Enter and resumes it at Exit when it had been running.
class VideoHold {
 public:
  void Pause(Plovix::Tessel::CVideoMPI& video, const Plovix::Tessel::CKernelMPI& kernel);
  void Resume(Plovix::Tessel::CVideoMPI& video);
  // A video was there to pause (until Resume).
  bool Held() const { return mHandle != Plovix::Tessel::kInvalidVideoHndl; }

 private:
  Plovix::Tessel::tVideoHndl mHandle = Plovix::Tessel::kInvalidVideoHndl;
  bool mWasRunning = false;
};

// Clears every pressed latch, so that keys pressed over a screen do not reach the title.
void ClearKeyLatches();

}  // namespace screens
