// Small texts (locale codes, package ids, folder paths): slices that never throw, the checks
// and forms shared by everything that builds paths from them, and the one link test.
#pragma once
#include <glibmm/ustring.h>
#include <sys/stat.h>
#include <string>
#include <vector>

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

// A path a package's metadata names inside the package's own folder (a module, a patch folder):
// relative, of "/"-separated segments none of which is empty or "..", and without ":" (which
// would split a library search path). A folder may end in one "/".
inline bool IsPlainRelativePath(Glib::ustring const& text, bool folder) {
  std::string raw = text.raw();
  if (folder && !raw.empty() && raw.back() == '/') raw.pop_back();
  if (raw.empty() || raw.find(':') != std::string::npos) return false;
  const std::string framed = "/" + raw + "/";
  return framed.find("//") == std::string::npos && framed.find("/../") == std::string::npos;
}

// True when a "/"-separated segment of the path is "." or "..".
inline bool HasDotSegment(std::string const& path) {
  const std::string framed = "/" + path + "/";
  return framed.find("/./") != std::string::npos || framed.find("/../") != std::string::npos;
}

// The path as the file system reads it when every folder on it is real: "." and empty
// segments dropped, each ".." taking the segment before it away (at the root it stays there,
// at the start of a relative path it stays). A path without "." or ".." segments is returned
// as it is; a trailing "/" stays.
inline std::string WithoutDotSegments(std::string const& path) {
  if (!HasDotSegment(path)) return path;
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> kept;
  std::string segment;
  bool folder = false;  // the path ends in a folder
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') {
      segment += path[i];
      continue;
    }
    folder = segment.empty() || segment == "." || segment == "..";
    if (segment == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(segment);
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    segment.clear();
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) out += (i > 0 ? "/" : "") + kept[i];
  if (kept.empty()) return absolute ? out : std::string(folder ? "./" : ".");
  return folder ? out + "/" : out;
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
