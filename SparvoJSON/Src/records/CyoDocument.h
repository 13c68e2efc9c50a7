// Create-your-own documents (manifest and progress): item access that only goes where the
// documents' layout allows, so a malformed file gives the empty answers.
#pragma once
#include <SparvoJSON/Cyo.h>
#include <SparvoJSON/JsonValue.h>
#include <glibmm/ustring.h>
#include <cstdint>
#include <map>

namespace SparvoInternal {

// Items are indexed by JSON array indices; far beyond any real list an index is refused, so
// that one call cannot make the progress file enormous.
const unsigned long kMaxCyoItems = 65536;

// Item `index` of the root's "ItemList", or the null value when the document lacks it.
OZM::Value const& CyoItem(OZM::Value const& root, unsigned long index);
// A member of that item, or the null value.
OZM::Value const& CyoItemMember(OZM::Value const& root, unsigned long index, char const* member);
unsigned long CyoItemCount(OZM::Value const& root);

// Item `index` of "ItemList", added with the list when missing; null when the index is out
// of reach or the document is not laid out as a list of items.
OZM::Value* CyoItemSlot(OZM::Value& root, unsigned long index);

// Sets "Status" of item `index` (as a signed number), keeping the item's other members. False
// when the index is out of reach or the document is not laid out as a list of items.
bool CyoApplyItemStatus(OZM::Value& root, unsigned long index, OZM::tCyoStatus status);
// The same, then saves the document. True when saved.
bool CyoSetItemStatus(OZM::CJSonFile& document, unsigned long index, OZM::tCyoStatus status);

// Saves a progress document as progress.json stands now with `own` (the statuses this object
// set) applied, its list at least as long as the document's; the document's root itself, whole,
// when the file is missing or holds no document. A file that cannot be read is left as it is.
// The re-read and the save hold the folder's lock. The root in memory is left as it is. 0 on
// success, kPermissionsErr otherwise.
uint32_t CyoSaveProgress(OZM::CJSonFile& progress, Glib::ustring const& path,
                         std::map<unsigned long, OZM::tCyoStatus> const& own);

// A progress root that is not an object, or whose "ItemList" is not an array, starts afresh
// as far as it is unusable.
void CyoRepairProgress(OZM::Value& root);

Glib::ustring CyoText(OZM::Value const& value);    // "" unless a text
unsigned long CyoNumber(OZM::Value const& value);  // the 32 bits of a number; 0 otherwise

}  // namespace SparvoInternal
