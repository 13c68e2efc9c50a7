// Fuzzes the 2D library's dataset loading: a blob and a relocation list cut from the input
// are loaded with LoadDset (whose root must lie inside the blob) and read as an avatar
// costume, whose pieces are then looked up and turned into quads.
// Input: two bytes (little-endian) choosing where the blob ends, then the blob, then the list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Avatar2DPiece.h"
#include "AvatarCostume.h"
#include "CSceneLoaderDset.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "pxos/FileSystem.h"

namespace {

const char kBlob[] = "/d/c.dsetBin";
const char kList[] = "/d/c.relinkBin";

void Put(const char* logical, const uint8_t* data, size_t size) {
  FILE* f = pxos::Fopen(logical, "wb");
  if (f == nullptr) abort();
  if (size != 0 && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

char gRoot[] = "/tmp/pxfuzz.XXXXXX";

void RemoveRoot() {
  pxos::Unlink(kBlob);
  pxos::Unlink(kList);
  pxos::Rmdir("/d");
  rmdir(gRoot);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(gRoot) == nullptr) abort();
  setenv("PX_DEVICE_ROOT", gRoot, 1);
  setenv("PX_DEBUG_QUIET", "1", 1);
  if (pxos::Mkdir("/d", 0755) != 0) abort();
  atexit(RemoveRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t rest = size - 2;
  const size_t blobSize = (data[0] | data[1] << 8) % (rest + 1);
  Put(kBlob, data + 2, blobSize);
  Put(kList, data + 2 + blobSize, rest - blobSize);

  void* root = nullptr;
  boost::shared_array<unsigned char> blob = CSceneLoaderDset::LoadDset(kBlob, root);
  if (static_cast<bool>(blob) != (root != nullptr)) abort();
  if (blob) {
    const unsigned char* r = static_cast<const unsigned char*>(root);
    if (r < blob.get() || r >= blob.get() + blobSize) abort();
  }

  AvatarCostume costume;
  costume.addFromFile(kBlob, nullptr, 0);
  for (int lod : {0, 100, -1}) {
    costume.setLOD(lod);
    for (const auto& component : costume.mComponents)
      for (const auto& variation : component.second) {
        costume.getAvatarTexturePiece(component.first, variation.first);
        Avatar2DPiece piece(component.first, variation.first, &costume);
      }
  }
  costume.debugDump();
  Plovix::Tessel::Host::ClearCapturedAsserts();
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
