// The older per-item handle on a create-your-own activity.
#include <SparvoJSON/CyoItem.h>

#include <SparvoJSON/JsonFile.h>
#include <SparvoJSON/SystemData.h>
#include "baseutils/LibraryDebug.h"
#include "records/CyoDocument.h"

namespace OZM {

using SparvoInternal::CyoItemMember;
using SparvoInternal::CyoText;

namespace {
// While this flag is set, each accessor returns its empty answer without reading the document and
// without logging the deprecation warning.
bool Legacy() { return CSystemData::Instance()->GetKobiLegacyFlag(); }

void WarnDeprecated(char const* signature) {
  debug_mpi.DebugOut(Plovix::Tessel::kDbgLvlVerbose, "WARNING:  Use of a deprecated function: %s\n", signature);
}
}  // namespace

// The handle stores the pointers only and its destructor deletes neither, so the document and
// owner must outlive it.
CCyoItem::CCyoItem(unsigned long index, CJSonFile* document, CCyo* owner)
    : mIndex(index), mDocument(document), mOwner(owner) {}

CCyoItem::~CCyoItem() {}

tCyoStatus CCyoItem::GetStatus() {
  if (Legacy()) return kCyoStatusInvalid;
  tCyoStatus status = kCyoStatusInvalid;
  if (mDocument != nullptr) {
    // CCyo::GetItem hands over the manifest, so the status here is the manifest's, not the
    // progress file's; a missing or non-numeric "Status" reads as 0.
    status = static_cast<tCyoStatus>(SparvoInternal::CyoNumber(CyoItemMember(mDocument->mRoot, mIndex, "Status")));
  }
  WarnDeprecated("OZM::tCyoStatus OZM::CCyoItem::GetStatus()");
  return status;
}

void CCyoItem::SetStatus(tCyoStatus status) {
  if (Legacy()) return;
  // Rewrites the whole document; a refused index or a failed save is ignored.
  if (mDocument != nullptr) (void)SparvoInternal::CyoSetItemStatus(*mDocument, mIndex, status);
  WarnDeprecated("void OZM::CCyoItem::SetStatus(OZM::tCyoStatus)");
}

Glib::ustring CCyoItem::GetValue() {
  if (Legacy()) return Glib::ustring();
  const Glib::ustring value = mDocument != nullptr ? CyoText(CyoItemMember(mDocument->mRoot, mIndex, "Val")) : "";
  WarnDeprecated("Glib::ustring OZM::CCyoItem::GetValue()");
  return value;
}

Glib::ustring CCyoItem::GetAudio() {
  if (Legacy()) return Glib::ustring();
  Glib::ustring audio;
  if (mDocument != nullptr && mOwner != nullptr) {
    // An item without a text "Audio" member gives the activity folder's path alone.
    audio = mOwner->GetPath() + CyoText(CyoItemMember(mDocument->mRoot, mIndex, "Audio"));
  }
  WarnDeprecated("Glib::ustring OZM::CCyoItem::GetAudio()");
  return audio;
}

}  // namespace OZM
