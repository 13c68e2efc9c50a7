// PX.CSystem.GetVersionInfo: six version lines of the system's parts, the firmware, the boot
// loader and the serial number.
#include <sys/stat.h>
#include <cstdio>
#include <string>

#include <SparvoJSON/BaseUtils.h>
#include <SparvoJSON/JsonValue.h>
#include <SparvoJSON/SystemData.h>
#include "entry/PluginDebug.h"
#include "pxos/CommandRunner.h"
#include "pxos/FileSystem.h"
#include "system/SystemPlugin.h"
#include "values/BaseValue.h"

namespace {
const char kBootstrapFile[] = "/tmp/eb";
// Writes the boot loader's version into kBootstrapFile.
const char kBootstrapQuery[] = "get-bootstrap-version2 < /dev/`fgrep NOR_Boot /proc/mtd | cut -d : -f 1` > /tmp/eb";

// The file's bytes without its line feeds; false when it cannot be opened.
bool ReadWithoutNewlines(const char* path, std::string& out) {
  FILE* file = pxos::Fopen(path, "r");
  if (file == nullptr) return false;
  for (int c; (c = fgetc(file)) != EOF;) {
    if (c != '\n') out.push_back(static_cast<char>(c));
  }
  fclose(file);
  return true;
}

std::string MetaVersion(const char* part) {
  Glib::ustring folder = CSystemData::Instance()->GetBasePath() + part;
  return BaseUtils::Instance()->ReadVersionFromMeta(folder).raw();
}
}  // namespace

void getVersionInfo(FnInfo* fn) {
  ExtensionInterface* ext = fn->mExtension;
  debugMPI_.DebugOut(kPluginTrace, "SystemPlugin::GetVersionInfo.\n");
  ext->SetBool(ext, fn->mResult, 0);

  std::string firmware = "Firmware: ";
  ReadWithoutNewlines("/etc/version", firmware);

  // The query runs once per boot: its answer stays in the file.
  std::string bootstrap;
  // A link planted at the name is no answer, and the query's redirection must not follow it.
  struct stat st;
  if (pxos::Lstat(kBootstrapFile, &st) == 0 && S_ISLNK(st.st_mode)) pxos::Unlink(kBootstrapFile);
  FILE* cached = pxos::Fopen(kBootstrapFile, "r");
  if (cached != nullptr)
    fclose(cached);
  else
    pxos::System(kBootstrapQuery);
  if (!ReadWithoutNewlines(kBootstrapFile, bootstrap)) bootstrap = "NoBootstrapFound";

  const std::string lines[] = {
      "Flash: " + MetaVersion("Flash"),  "Tessel: " + MetaVersion("Tessel"),
      "Base-bin: " + MetaVersion("bin"), firmware,
      "Bootstrap: " + bootstrap,         "Serial: " + BaseUtils::Instance()->GetSerialNumber().raw(),
  };
  OZM::Value array(OZM::arrayValue);
  for (const std::string& line : lines) array.append(OZM::Value(line.c_str()));
  delete new ArrayValue(ext, &fn->mResult, array, false);
}
