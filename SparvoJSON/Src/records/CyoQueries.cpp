// Create-your-own activities: the items, their values and the player's progress.
#include <new>

#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/CyoItem.h>
#include <SparvoJSON/JsonFile.h>
#include "baseutils/LibraryDebug.h"
#include "records/CyoDocument.h"

namespace OZM {

using SparvoInternal::CyoNumber;
using SparvoInternal::CyoText;

// Loaded means a matching package was taken and the legacy flag is off.
bool CCyo::IsLoaded() const { return Manifest() != nullptr; }

Glib::ustring CCyo::GetID() const {
  CJSonFile const* manifest = Manifest();
  if (manifest == nullptr || !manifest->mRoot.isObject()) return Glib::ustring();
  return CyoText(manifest->mRoot["ID"]);
}

Glib::ustring CCyo::GetPath() const { return mPath; }

// The number of manifest items; 0 when there is no manifest or its root has no "ItemList" array.
unsigned long CCyo::size() const {
  CJSonFile const* manifest = Manifest();
  return manifest != nullptr ? SparvoInternal::CyoItemCount(manifest->mRoot) : 0;
}

unsigned long CCyo::GetCompletionParameters() const {
  CJSonFile const* manifest = Manifest();
  if (manifest == nullptr || !manifest->mRoot.isObject()) return 0;
  // A missing or non-numeric "CompletionParam" gives 0.
  return CyoNumber(manifest->mRoot["CompletionParam"]);
}

tCyoStatus CCyo::GetStatus(unsigned long index) {
  CJSonFile* progress = Progress();
  if (progress == nullptr) return kCyoStatusInvalid;
  // CyoItemSlot adds "ItemList" and pads it with nulls up to index in memory, so a read can
  // lengthen the list; CyoSaveProgress keeps that length.
  Value const* item = SparvoInternal::CyoItemSlot(progress->mRoot, index);
  // An index of kMaxCyoItems or above, or an item that is no object, reads as not completed.
  if (item == nullptr || !item->isObject()) return kCyoStatusNotCompleted;
  return static_cast<tCyoStatus>(CyoNumber((*item)["Status"]));
}

bool CCyo::SetStatus(unsigned long index, tCyoStatus status) {
  CJSonFile* progress = Progress();
  if (progress == nullptr || !SparvoInternal::CyoApplyItemStatus(progress->mRoot, index, status)) return false;
  try {
    // Recorded so SaveProgress can re-apply this status to the file as re-read; a later status for
    // the same index replaces the earlier one.
    mFiles->mOwnStatuses[index] = status;
  } catch (const std::bad_alloc&) {
    return false;  // the change stays in memory, as after a failed save
  }
  // True only once the merged file has been saved.
  return mFiles->SaveProgress() == 0;
}

Glib::ustring CCyo::GetValue(unsigned long index) const {
  CJSonFile const* manifest = Manifest();
  if (manifest == nullptr) return Glib::ustring();
  return CyoText(SparvoInternal::CyoItemMember(manifest->mRoot, index, "Val"));
}

Glib::ustring CCyo::GetAudio(unsigned long index) const {
  CJSonFile const* manifest = Manifest();
  if (manifest == nullptr) return Glib::ustring();
  // A missing "Audio" member gives the folder path alone, as in CCyoItem::GetAudio.
  return GetPath() + CyoText(SparvoInternal::CyoItemMember(manifest->mRoot, index, "Audio"));
}

CCyoItem* CCyo::GetItem(unsigned long index) {
  debug_mpi.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "WARNING:  Use of deprecated function:  CCyo::GetItem(...)\n");
  // Indexes at or past the manifest's item count give null.
  if (!IsLoaded() || index >= size()) return nullptr;
  // The caller owns and deletes the handle; it points at this object's manifest and so must not
  // outlive this CCyo.
  return new (std::nothrow) CCyoItem(index, mFiles->mManifest, this);
}

}  // namespace OZM
