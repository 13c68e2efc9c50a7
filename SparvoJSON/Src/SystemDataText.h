// Character slices of short texts (locale codes, title paths) that never throw.
#pragma once
#include <glibmm/ustring.h>

namespace SparvoInternal {
// Up to `count` characters from `first` on; "" when the text is shorter.
inline Glib::ustring Slice(Glib::ustring const& text, Glib::ustring::size_type first, Glib::ustring::size_type count) {
  const Glib::ustring::size_type size = text.size();
  if (first >= size) return Glib::ustring();
  return text.substr(first, count);
}
}  // namespace SparvoInternal
