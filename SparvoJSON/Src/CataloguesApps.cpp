// Content catalogues: program folders.
#include "Catalogues.h"

#include "PackageScan.h"
#include "Plovix/Tessel/DebugMPI.h"
#include "SystemData.h"

namespace OZM {

// Holds nothing until get() is called.
CApps::CApps() {}

// Appends each subfolder of the program-files folder, then each subfolder of the cartridge folder,
// to mPaths. get() does not clear mPaths, so every further call appends the same folders again.
std::vector<Glib::ustring> CApps::get() {
  Plovix::Tessel::CDebugMPI debug(0);
  CSystemData* data = CSystemData::Instance();
  auto add = [&](Glib::ustring const& folder) {
    debug.DebugOut(Plovix::Tessel::kDbgLvlNoteable, "folder name while getting apps is : %s \n", folder.c_str());
    AddPath(folder);
    return true;
  };
  SparvoInternal::ForEachSubFolder(data->GetProgramFilesPath(), add);
  SparvoInternal::ForEachSubFolder(data->GetCartPath(), add);
  return mPaths;
}

void CApps::AddPath(Glib::ustring const& path) { mPaths.push_back(path); }

}  // namespace OZM
