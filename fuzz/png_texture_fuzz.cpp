// Arbitrary bytes read as a PNG texture (first byte: unpack or not): a load either ends with
// a RAM image of exactly the described size or with none, and never writes past it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <Sparvo2D/CTexturePNG.h>
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {
std::string gRoot;

void RemoveRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(gRoot, ignored);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  struct stat st;
  char pattern[32];
  snprintf(pattern, sizeof(pattern), "%s/pxf.XXXXXX", stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp");
  if (mkdtemp(pattern) == nullptr) abort();
  setenv("PX_DEVICE_ROOT", pattern, 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  gRoot = pattern;
  atexit(RemoveRoot);
  // libpng's default handler prints every damaged input's error through the C stream; the
  // fuzzer's own reports and the sanitizers' write to descriptor 2, which stays as it is.
  if (FILE* quiet = fopen("/dev/null", "w")) stderr = quiet;  // px-os-ok: not a device path
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool unpack = data[0] & 1;
  FILE* file = fopen((gRoot + "/t.png").c_str(), "wb");  // px-os-ok: the fuzzer's own scratch root
  if (file == nullptr) abort();
  fwrite(data + 1, 1, size - 1, file);
  fclose(file);

  CTexturePNG texture("/t.png", false, true, unpack);
  if (texture.mInRAM) {
    const int total = texture.mInfo.GetTotalSize();
    if (total <= 0 || texture.mpImage != texture.mpRAMData + texture.mInfo.GetPaletteSize()) abort();
    unsigned sum = 0;
    for (int i = 0; i < total; ++i) sum += texture.mpRAMData[i];  // every byte is inside the block
    if (texture.mInfo.palType != PAL_NONE) {
      tImageInfo direct;
      delete[] texture.ConvertImageToNoPalette(&direct);
    }
    (void)sum;
  } else if (texture.mpRAMData != nullptr) {
    abort();
  }
  Plovix::Tessel::Host::ClearCapturedDebug();
  Plovix::Tessel::Host::ClearCapturedAsserts();
  return 0;
}
