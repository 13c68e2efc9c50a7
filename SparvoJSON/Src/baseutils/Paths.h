// Small texts (locale codes, package ids, folder paths): slices that never throw, the checks
// and forms shared by everything that builds paths from them, and the one link test.
#pragma once
#include <glibmm/ustring.h>
#include <sys/stat.h>
#include <string>

#include "pxos/FileSystem.h"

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

// The path without trailing "/" ("/" itself stays): a trailing "/" makes the file system
// follow a link, so calls about the link itself leave it off.
inline std::string WithoutTrailingSlash(const std::string& path) {
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  return bare;
}

// True when the path (trailing "/" or not) is a symbolic link itself.
inline bool IsLink(const std::string& path) {
  struct stat st;
  return pxos::Lstat(WithoutTrailingSlash(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
}  // namespace SparvoInternal
