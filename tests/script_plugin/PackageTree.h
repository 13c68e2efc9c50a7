// Test support: package folders under the device root's program-files and cartridge folders
// (or any other folder): a "meta.inf", an optional "GameInfo.json", the icon the metadata
// names, a "doom" marker on request and any further files. Header only, so that every
// plug-in test program can include it.
#pragma once
#include <sys/time.h>

#include <ctime>
#include <map>
#include <string>

#include "DeviceRootEnvironment.h"

namespace pkgtree {

const std::string kProgramFiles = "/PX/Bulk/ProgramFiles/";
const std::string kCartridge = "/PX/Cart/";

struct Package {
  std::string folder;             // the package folder's name under the scanned folder
  std::string id;                 // PackageID
  std::string name;               // Name
  std::string version = "1.0.0";  // Version, written quoted unless it holds a quote itself
  std::string type = "Application";
  std::string device;                        // Device ("" writes none)
  std::string deviceAccess = "1";            // DeviceAccess ("" writes none)
  std::string icon = "icon.png";             // Icon, also written as a small file ("" writes neither)
  std::string appSo = "main.swf";            // AppSo ("" writes none)
  std::string meta;                          // further meta.inf lines, each "Key=value\n"
  std::string gameInfo;                      // "GameInfo.json" text; "" writes none
  bool doom = false;                         // a "doom" marker in the folder
  std::time_t installTime = 0;               // the modification time of "meta.inf"; 0 leaves it now
  std::map<std::string, std::string> files;  // further files: name in the folder -> content
};

inline std::string MetaText(const Package& p) {
  const bool raw = p.version.find('"') != std::string::npos;
  std::string text = "Type=\"" + p.type + "\"\nPackageID=\"" + p.id + "\"\n";
  text += raw ? "Version=" + p.version + "\n" : "Version=\"" + p.version + "\"\n";
  if (!p.name.empty()) text += "Name=\"" + p.name + "\"\n";
  if (!p.device.empty()) text += "Device=\"" + p.device + "\"\n";
  if (!p.deviceAccess.empty()) text += "DeviceAccess=" + p.deviceAccess + "\n";
  if (!p.icon.empty()) text += "Icon=\"" + p.icon + "\"\n";
  if (!p.appSo.empty()) text += "AppSo=\"" + p.appSo + "\"\n";
  return text + p.meta;
}

// Writes the package under `parent` (a logical folder ending in "/"); returns its logical
// folder path without a trailing "/", as a folder scan hands it out.
inline std::string Write(const std::string& parent, const Package& p) {
  const std::string folder = parent + p.folder;
  pxtest::MakeDirs(folder);
  pxtest::WriteFile(folder + "/meta.inf", MetaText(p));
  if (!p.gameInfo.empty()) pxtest::WriteFile(folder + "/GameInfo.json", p.gameInfo);
  if (!p.icon.empty()) pxtest::WriteFile(folder + "/" + p.icon, "icon of " + p.id);
  if (p.doom) pxtest::WriteFile(folder + "/doom", "");
  for (const auto& file : p.files) pxtest::WriteFile(folder + "/" + file.first, file.second);
  if (p.installTime != 0) {
    const struct timeval times[2] = {{p.installTime, 0}, {p.installTime, 0}};
    utimes(pxtest::Host(folder + "/meta.inf").c_str(), times);
  }
  return folder;
}

inline std::string WriteProgram(const Package& p) { return Write(kProgramFiles, p); }
inline std::string WriteCartridge(const Package& p) { return Write(kCartridge, p); }

// A plain application package with its id, name and version.
inline Package App(const std::string& folder, const std::string& id, const std::string& name) {
  Package p;
  p.folder = folder;
  p.id = id;
  p.name = name;
  return p;
}

}  // namespace pkgtree
