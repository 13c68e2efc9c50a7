// The device a manager test runs on: the stand-in Flash-app module and the main title, title
// modules under program files, a module without CreateApp and a file that is no module; the
// frozen clock driven by the test thread.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "AppManager.h"
#include "DeviceRootEnvironment.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "SystemData.h"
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
// A title module's path under program files.
inline std::string Title(const std::string& folder) { return Programs() + folder + "/Title.so"; }

inline void InstallDevice() {
  pxtest::WriteFile(Base() + "Flash/FlashApp.so", Built(PX_FLASH_MODULE));
  pxtest::WriteFile(MainSwf(), "");
  for (const char* folder : {"A", "B", "C"}) pxtest::WriteFile(Title(folder), Built(PX_TITLE_MODULE));
  pxtest::WriteFile(Title("NoCreate"), Built(PX_NOCREATE_MODULE));
  pxtest::WriteFile(Title("Text"), "not a module at all");
  probe::Clear();
  Plovix::Tessel::Host::FreezeClock(0);  // this thread drives the virtual clock
}

inline int RunManager(std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  return CAppManager::Instance()->Run(static_cast<int>(argv.size()), argv.data());
}

}  // namespace mgrtest
