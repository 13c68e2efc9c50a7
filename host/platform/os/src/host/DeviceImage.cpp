// Host only: copies the device image into a fresh device root.
#include "pxos/host/DeviceImage.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace pxos {

std::string InstallDeviceImage(const std::string& image, const std::string& pattern) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return std::string();
  const fs::path root(name.data());
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(image, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Lexically: a link in the image to a file of the machine's (a font) is copied as that file,
    // so that the root owns it and a test writing it never writes the machine's.
    const fs::path rel = it->path().lexically_relative(image);
    if (it->path().filename() == ".keep") continue;
    std::error_code missing;
    if (it->is_symlink() && !fs::exists(it->path(), missing)) {
      // A link to a device path ("/proc/self/exe") stays a link.
      fs::create_directories((root / rel).parent_path(), ec);
      if (!ec) fs::copy_symlink(it->path(), root / rel, ec);
    } else if (it->is_directory()) {
      fs::create_directories(root / rel, ec);
    } else {
      fs::create_directories((root / rel).parent_path(), ec);
      fs::copy_file(it->path(), root / rel, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) break;
  }
  if (ec) {
    fs::remove_all(root, ec);
    return std::string();
  }
  return root.string();
}

}  // namespace pxos
