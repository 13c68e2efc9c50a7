// Create-your-own documents: guarded item access.
#include "records/CyoDocument.h"

#include <errno.h>
#include <sys/stat.h>
#include <cstdint>

#include <SparvoJSON/JsonFile.h>
#include "baseutils/LibraryDebug.h"
#include "keyvalue/FolderLock.h"
#include "pxos/FileSystem.h"

namespace SparvoInternal {

using OZM::Value;

OZM::Value const& CyoItem(Value const& root, unsigned long index) {
  if (!root.isObject() || index >= kMaxCyoItems) return Value::null;
  Value const& list = root["ItemList"];
  if (!list.isArray()) return Value::null;
  return list[static_cast<Value::ArrayIndex>(index)];
}

Value const& CyoItemMember(Value const& root, unsigned long index, char const* member) {
  Value const& item = CyoItem(root, index);
  return item.isObject() ? item[member] : Value::null;
}

unsigned long CyoItemCount(Value const& root) {
  if (!root.isObject()) return 0;
  Value const& list = root["ItemList"];
  return list.isArray() ? list.size() : 0;
}

Value* CyoItemSlot(Value& root, unsigned long index) {
  if (index >= kMaxCyoItems) return nullptr;
  if (!root.isObject() && root.type() != OZM::nullValue) return nullptr;
  Value& list = root["ItemList"];
  if (!list.isArray() && list.type() != OZM::nullValue) return nullptr;
  return &list[static_cast<Value::ArrayIndex>(index)];
}

bool CyoApplyItemStatus(Value& root, unsigned long index, OZM::tCyoStatus status) {
  Value* slot = CyoItemSlot(root, index);
  if (slot == nullptr) return false;
  // A copy that is neither an object nor empty cannot carry a status: the item starts afresh.
  Value item = slot->isObject() ? *slot : Value(OZM::objectValue);
  item["Status"] = Value(static_cast<int>(static_cast<uint32_t>(status)));
  *slot = item;
  return true;
}

bool CyoSetItemStatus(OZM::CJSonFile& document, unsigned long index, OZM::tCyoStatus status) {
  return CyoApplyItemStatus(document.mRoot, index, status) && document.Save() == 0;
}

uint32_t CyoSaveProgress(OZM::CJSonFile& progress, Glib::ustring const& path,
                         std::map<unsigned long, OZM::tCyoStatus> const& own) {
  // Objects saving the same progress in other processes wait for this one, so neither loses
  // the other's statuses. A progress folder removed since (with its player) is not made again.
  FolderLock lock(path.c_str(), FolderLock::kFolderAsItIs);
  struct stat info;
  // Nothing to keep at the name: the document is written whole, as it always was.
  if (pxos::Stat(path.c_str(), &info) != 0 && errno == ENOENT) return progress.Save();
  OZM::CJSonFile current(path, 0);
  if (current.Load() != 0) {
    // A file that could not be opened or read whole is no missing one: it stays as it is.
    if (current.mRoot.type() == OZM::nullValue) {
      debug_mpi.DebugOut(Plovix::Tessel::kDbgLvlImportant,
                         "CCyo::SaveProgress() left %s as it is: it could not be read\n", path.c_str());
      return static_cast<uint32_t>(Plovix::Tessel::kPermissionsErr);
    }
    // Read but no document: replaced whole, unless its values passed the bound (Save then
    // leaves it).
    current.mRoot = progress.mRoot;
    return current.Save();
  }
  CyoRepairProgress(current.mRoot);
  for (const auto& status : own) CyoApplyItemStatus(current.mRoot, status.first, status.second);
  // Entries this object's reads added stay, as null, where the file has none.
  const unsigned long count = CyoItemCount(progress.mRoot);
  if (count > CyoItemCount(current.mRoot)) CyoItemSlot(current.mRoot, count - 1);
  return current.Save();
}

void CyoRepairProgress(Value& root) {
  if (!root.isObject()) {
    root = Value(OZM::objectValue);
    return;
  }
  if (root.isMember("ItemList") && !root["ItemList"].isArray()) root.remove("ItemList");
}

Glib::ustring CyoText(Value const& value) { return value.isString() ? value.asString() : Glib::ustring(); }

unsigned long CyoNumber(Value const& value) {
  switch (value.type()) {
    case OZM::intValue: return static_cast<uint32_t>(value.asInt());
    case OZM::uintValue:
    case OZM::booleanValue: return value.asUInt();
    case OZM::realValue: {
      const double real = value.asDouble();
      return (real >= 0.0 && real <= 4294967295.0) ? value.asUInt() : 0;
    }
    default: return 0;
  }
}

}  // namespace SparvoInternal
