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
    const fs::path rel = fs::relative(it->path(), image, ec);
    if (it->path().filename() == ".keep") continue;
    // A link to a logical device path ("/proc/self/exe" names the program) stays a link; a
    // link to a file of this machine is copied as that file.
    if (it->is_symlink() && !fs::exists(it->path())) {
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
