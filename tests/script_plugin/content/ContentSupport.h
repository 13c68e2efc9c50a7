// Test support for the downloadable-content classes: trailer and theme packs in the downloads
// folder (built with the plug-in tests' package builder), the platform and the player.
#pragma once
#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <SparvoJSON/BaseUtils.h>
#include "AloneInProcess.h"
#include "PackageTree.h"
#include "PluginFixture.h"
#include "records/RecordsSupport.h"

namespace contenttest {

const std::string kDownloads = "/PX/Bulk/Downloads/";

// Asks for the platform of that name and type. The data library keeps the first type it
// learns for the whole process, so a test that asks for one runs alone in a child process
// whenever its process runs other tests too (each test has a process of its own under ctest):
// it would fix the type for the tests after it. It skips only when another platform is fixed
// in its own process.
inline bool OnPlatform(const char* name, int type) {
  setenv("PX_PLATFORM_NAME", name, 1);
  return BaseUtils::Instance()->GetPlatformType() == type;
}
#define PX_REQUIRE_PLATFORM(name, type) \
  PX_TEST_ALONE_IN_PROCESS();           \
  if (!contenttest::OnPlatform(name, type)) GTEST_SKIP() << "another platform is fixed in this process"

// A trailer package: its product id and TrailerInfo.json members (a JSON object's inside).
inline std::string Trailer(const std::string& folder, const std::string& name, const std::string& productId,
                           const std::string& members, const std::string& meta = "",
                           const std::string& deviceAccess = "1") {
  pkgtree::Package p;
  p.folder = folder;
  p.id = "TRL-" + folder;
  p.name = name;
  p.type = "Trailer";
  p.device = "Tablet";
  p.icon = "";
  p.appSo = "";
  p.deviceAccess = deviceAccess;
  p.meta = "ProductID=" + productId + "\n" + meta;
  p.files["TrailerInfo.json"] = "{" + members + "}";
  return pkgtree::Write(kDownloads, p);
}

// The entries of a logical folder in the order a folder scan meets them.
inline std::vector<std::string> DirectoryOrder(const std::string& logical) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(pxtest::Host(logical).c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace contenttest
