// Package metadata records: the private record and small helpers of its units.
#pragma once
#include <SparvoJSON/MetaInfo.h>
#include <glibmm/ustring.h>

struct OZM::CMetaInfo::Record {
  CMetaInfFile* file;  // owned; null when it could not be made
  bool changed;        // a setter ran since construction or the last successful Save
  Glib::ustring folder;
};

namespace SparvoInternal {
// The file's numbers are 32 bits wide; wider values cannot be stored as given.
inline bool Fits32(unsigned long value) { return value <= 0xFFFFFFFFul; }
inline Glib::ustring TextOrEmpty(char const* text) { return text != nullptr ? Glib::ustring(text) : Glib::ustring(); }
}  // namespace SparvoInternal
