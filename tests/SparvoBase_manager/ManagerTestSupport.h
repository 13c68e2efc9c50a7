// The device a manager test runs on: the stand-in Flash-app module and the main title, title
// modules under program files, a module without CreateApp and a file that is no module; the
// frozen clock driven by the test thread.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SparvoBase/AppManager.h>
#include <SparvoJSON/SystemData.h>
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "TitleProbe.h"

namespace mgrtest {

inline std::string Built(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string Base() { return CSystemData::Instance()->GetBasePath().raw(); }
inline std::string Programs() { return CSystemData::Instance()->GetProgramFilesPath().raw(); }
inline std::string MainSwf() { return Base() + "V7N/main.swf"; }
inline std::string Downloads() { return CSystemData::Instance()->GetDownloadsPath().raw(); }
inline std::string Tutorials() { return CSystemData::Instance()->GetBaseTutorialPath().raw(); }
// A title module's path under program files.
inline std::string Title(const std::string& folder) { return Programs() + folder + "/Title.so"; }

inline void InstallDevice() {
  pxtest::WriteFile(Base() + "Flash/FlashApp.so", Built(PX_FLASH_MODULE));
  for (const char* folder : {"V7N", "SLAT", "TUVA"}) pxtest::WriteFile(Base() + folder + "/main.swf", "");
  for (const char* folder : {"A", "B", "C"}) pxtest::WriteFile(Title(folder), Built(PX_TITLE_MODULE));
  pxtest::WriteFile(Title("NoCreate"), Built(PX_NOCREATE_MODULE));
  pxtest::WriteFile(Title("Text"), "not a module at all");
  probe::Clear();
  Plovix::Tessel::Host::FreezeClock(0);  // this thread drives the virtual clock
}

// A JSON document of the tests (written by python's json module) placed at a device path.
inline void InstallJson(const char* name, const std::string& path) {
  pxtest::WriteFile(path, Built((std::string(PX_JSON_FIXTURES) + "/" + name).c_str()));
}

// A copy of the title module at a device path.
inline void InstallModule(const std::string& path) { pxtest::WriteFile(path, Built(PX_TITLE_MODULE)); }

// The probe's calls of one title, without its name.
inline std::vector<std::string> CallsOf(const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& c : probe::Calls()) {
    if (c.compare(0, name.size() + 1, name + ":") == 0) out.push_back(c.substr(name.size() + 1));
  }
  return out;
}

// Where the probe's entry stands in its log; -1 when it is not there.
inline int IndexOf(const std::string& entry) {
  const auto calls = probe::Calls();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == entry) return static_cast<int>(i);
  }
  return -1;
}

// The probe's entry when the loader unmapped the module at that device path.
inline std::string Unloaded(const std::string& path) { return "unload:" + pxtest::Host(path); }
inline std::string Loaded(const std::string& path) { return "load:" + pxtest::Host(path); }

inline int RunManager(std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  return CAppManager::Instance()->Run(static_cast<int>(argv.size()), argv.data());
}

}  // namespace mgrtest
