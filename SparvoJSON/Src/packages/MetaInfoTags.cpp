// Package metadata records: free tags by name and the profile access list.
#include <climits>

#include <SparvoJSON/MetaInfFile.h>
#include <SparvoJSON/MetaInfo.h>
#include <SparvoJSON/TesselInterface.h>
#include "packages/MetaInfoRecord.h"

namespace OZM {

using SparvoInternal::Fits32;
using SparvoInternal::TextOrEmpty;

namespace {
// The list's items widened to the caller's numbers; the device's are 32 bits, so each keeps
// exactly its 32 bits.
std::vector<unsigned long> Widen(unsigned int const* items, unsigned int count) {
  // Each 32-bit item becomes an unsigned long with the same value.
  std::vector<unsigned long> out;
  out.reserve(count);
  for (unsigned int i = 0; i < count; ++i) out.push_back(items[i]);
  return out;
}

// Narrows to the file's 32-bit numbers; false when a value (or the count) does not fit.
bool Narrow(unsigned long const* items, unsigned long count, std::vector<unsigned int>& out) {
  // A null array is allowed only for an empty list, which gives an empty out. The first value
  // wider than 32 bits makes the whole call false, and callers then set nothing.
  if (count > UINT_MAX || (items == nullptr && count != 0)) return false;
  out.reserve(count);
  for (unsigned long i = 0; i < count; ++i) {
    if (!Fits32(items[i])) return false;
    out.push_back(static_cast<unsigned int>(items[i]));
  }
  return true;
}
}  // namespace

// --- Reading ---

Glib::ustring CMetaInfo::GetTagString(Glib::ustring const& key) const {
  return File() ? TextOrEmpty(File()->GetStr(key.c_str())) : Glib::ustring();
}

unsigned long CMetaInfo::GetTagInt(Glib::ustring const& key) const { return File() ? File()->GetUInt(key.c_str()) : 0; }

std::vector<Glib::ustring> CMetaInfo::GetTagStringList(Glib::ustring const& key) const {
  std::vector<Glib::ustring> out;
  char** items = nullptr;
  // The file hands back lists it allocated. After copying, each string and the array are released
  // with CTesselInterface::Free, and a null string becomes "".
  unsigned int count = File() ? File()->GetStrList(key.c_str(), items) : 0;
  if (count == 0) return out;
  out.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(TextOrEmpty(items[i]));
    CTesselInterface::Free(items[i]);
  }
  CTesselInterface::Free(items);
  return out;
}

std::vector<unsigned long> CMetaInfo::GetTagIntList(Glib::ustring const& key) const {
  unsigned int* items = nullptr;
  unsigned int count = File() ? File()->GetUIntList(key.c_str(), items) : 0;
  if (count == 0) return {};
  std::vector<unsigned long> out = Widen(items, count);
  CTesselInterface::Free(items);
  return out;
}

unsigned long CMetaInfo::GetProfileAccess(unsigned long*& slots) const {
  CMetaInfFile const* file = File();
  // Without a file or the "ProfileAccess" key, 0 is returned before slots is assigned.
  if (file == nullptr || !file->HasKey("ProfileAccess")) return 0;
  unsigned int* items = nullptr;
  unsigned int count = file->GetProfileAccess(items);
  unsigned long* wide = nullptr;
  if (count > 0) {
    // The widened copy comes from CTesselInterface::Malloc for the caller. When count is 0 or the
    // allocation fails, slots becomes null and 0 is returned. The file's list is freed in every
    // case.
    wide = static_cast<unsigned long*>(CTesselInterface::Malloc(static_cast<int>(count * sizeof(unsigned long))));
    for (unsigned int i = 0; wide != nullptr && i < count; ++i) wide[i] = items[i];
  }
  CTesselInterface::Free(items);
  slots = wide;
  return wide != nullptr ? count : 0;
}

// --- Changing ---

bool CMetaInfo::SetTagString(Glib::ustring const& key, Glib::ustring const& value) {
  CMetaInfFile* file = Touch();
  // Touch marks the record changed first, so Save or the destructor writes even when SetStr
  // refuses.
  return file != nullptr && file->SetStr(key.c_str(), value.c_str());
}

bool CMetaInfo::SetTagInt(Glib::ustring const& key, unsigned long value) {
  CMetaInfFile* file = Touch();
  return file != nullptr && Fits32(value) && file->SetUInt(key.c_str(), static_cast<unsigned int>(value));
}

bool CMetaInfo::SetTagStringList(Glib::ustring const& key, std::vector<Glib::ustring> const& items) {
  CMetaInfFile* file = Touch();
  if (file == nullptr || items.size() > UINT_MAX) return false;
  std::vector<char const*> texts;
  texts.reserve(items.size());
  // The pointers refer into items, which outlives the SetStrList call.
  for (Glib::ustring const& item : items) texts.push_back(item.c_str());
  return file->SetStrList(key.c_str(), texts.data(), static_cast<unsigned int>(texts.size()));
}

bool CMetaInfo::SetTagIntList(Glib::ustring const& key, std::vector<unsigned long> const& items) {
  CMetaInfFile* file = Touch();
  std::vector<unsigned int> narrow;
  // Example: {1, 0x100000000} fails in Narrow, so nothing is set.
  if (file == nullptr || !Narrow(items.data(), items.size(), narrow)) return false;
  return file->SetUIntList(key.c_str(), narrow.data(), static_cast<unsigned int>(narrow.size()));
}

bool CMetaInfo::SetProfileAccess(unsigned long const* slots, unsigned long count) {
  CMetaInfFile* file = Touch();
  if (file == nullptr) return true;  // no file: nothing to change, and nothing refused
  std::vector<unsigned int> narrow;
  // A null list with count 0 narrows to an empty list, which is stored as an empty access list.
  if (!Narrow(slots, count, narrow)) return false;
  return file->SetProfileAccess(narrow.data(), static_cast<unsigned int>(narrow.size()));
}

}  // namespace OZM
