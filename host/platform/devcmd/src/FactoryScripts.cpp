// Fakes for the factory tests' own command lines: the cartridge validation script, which
// passes while a cartridge is mounted at "/PX/Cart" and writes its two result files, and the
// ADC read, which copies the device root's channel file (a test sets it) into "/tmp/adc1".
#include "FactoryScripts.h"

#include <sys/stat.h>
#include <cstdio>
#include <string>

#include "pxos/FileSystem.h"
#include "pxos/host/CommandControl.h"

namespace pxos {
namespace device {

namespace {
const int kScriptNotFound = 127;  // the shell's "not found"
const char kValidateCart[] = "/PX/Base/Tollgate/ValidateCart.sh";
const char kAdcLine[] = "cat /sys/devices/system/adc/channel1 > /tmp/adc1";

bool WriteText(const char* path, const std::string& text) {
  FILE* f = pxos::Fopen(path, "w");
  if (f == nullptr) return false;
  const bool ok = fputs(text.c_str(), f) >= 0;
  return fclose(f) == 0 && ok;
}

bool IsScriptFolder(const char* path) {
  struct stat st;
  return pxos::Stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

void InstallFactoryScripts() {
  commands::InstallFake(kValidateCart, [](const std::string& line) {
    if (line != kValidateCart) return commands::ExitStatus(2);
    struct stat st;
    if (pxos::Stat(kValidateCart, &st) != 0 || (st.st_mode & 0111) == 0) return commands::ExitStatus(kScriptNotFound);
    const bool inserted = IsScriptFolder("/PX/Cart");
    const bool written =
        WriteText("/tmp/ValidateCartResult", inserted ? "PASS: cartridge valid\n" : "FAIL: no cartridge\n") &&
        WriteText("/tmp/ValidateCartInfo", inserted ? "Cartridge mounted at /PX/Cart\n" : "Nothing at /PX/Cart\n");
    return commands::ExitStatus(written && inserted ? 0 : 1);
  });
  commands::InstallFake(kAdcLine, [](const std::string& line) {
    if (line != kAdcLine) return commands::ExitStatus(2);
    FILE* in = pxos::Fopen("/sys/devices/system/adc/channel1", "r");
    if (in == nullptr) return commands::ExitStatus(1);  // cat's error; the redirection made an empty file
    std::string text;
    char chunk[256];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), in)) > 0;) text.append(chunk, n);
    fclose(in);
    return commands::ExitStatus(WriteText("/tmp/adc1", text) ? 0 : 1);
  });
}

}  // namespace device
}  // namespace pxos
