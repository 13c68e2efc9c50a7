// PX.CTrailers: the trailer packages of other titles in the downloads folder that the main
// menu may show the current player, with which of them the player has not watched yet.
#pragma once
#include <glibmm/ustring.h>
#include <vector>

#include "PluginInterface.h"

namespace OZM {
class CJSonFile;
}

struct TrailerInfo {
  Glib::ustring mJsonPath;  // the package's "TrailerInfo.json"
  Glib::ustring mPreviewImage;
  Glib::ustring mName;
  unsigned char mIsNew;  // the player has not watched this version
  Glib::ustring mIconPath;
  Glib::ustring mDevice;
  Glib::ustring mIconLabel;
  Glib::ustring mCategory;
  int mInstallTime;  // modification time of the description, in seconds
  int mSortNumber;
};

// What one scan of the downloads folder collects, and the documents it reads from.
struct TrailerScan {
  std::vector<TrailerInfo> mTrailers;
  OZM::CJSonFile* mWatched = nullptr;  // tracking id -> version watched
  OZM::CJSonFile* mOrder = nullptr;    // tracking id -> sort number
  unsigned long mProductId = 0;
};

// Folder-scan callback: appends the folder's trailer when it qualifies; always goes on.
unsigned char GetNewTrailer(Glib::ustring const& folder, void* scan);

bool SortTrailersBySortNumber(const TrailerInfo& a, const TrailerInfo& b);
// New ones first; then by the number at the start of the name's part before its last "-".
bool SortTrailersNewFirst(const TrailerInfo& a, const TrailerInfo& b);

namespace PX_CTrailers {
void get(FnInfo* fn);  // an array of at most 25 trailer objects
}
