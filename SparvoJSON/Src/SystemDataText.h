// Small texts (locale codes, package ids, folder paths): slices that never throw, and the
// checks and forms shared by everything that builds paths from them.
#pragma once
#include <string>
#include <glibmm/ustring.h>

namespace SparvoInternal {
// Up to `count` characters from `first` on; "" when the text is shorter.
inline Glib::ustring Slice(Glib::ustring const& text, Glib::ustring::size_type first, Glib::ustring::size_type count) {
  const Glib::ustring::size_type size = text.size();
  if (first >= size) return Glib::ustring();
  return text.substr(first, count);
}

// The package id can name one folder or file inside another: not empty, not "." or "..",
// and without a "/". Anything else would put files outside the folder meant for them.
inline bool IsPlainName(Glib::ustring const& id) {
  const std::string& raw = id.raw();
  return !raw.empty() && raw != "." && raw != ".." && raw.find('/') == std::string::npos;
}

// The folder with "/" appended unless it already ends in one.
inline Glib::ustring WithTrailingSlash(Glib::ustring const& folder) {
  const std::string& raw = folder.raw();
  return (!raw.empty() && raw.back() == '/') ? folder : folder + "/";
}
}  // namespace SparvoInternal
