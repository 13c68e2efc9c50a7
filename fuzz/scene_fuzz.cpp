// Fuzzes the 2D library's scene loaders. First byte: 0 reads the rest as a JSON scene, 1 as
// a JSON actor document, 2 as an actor dataset pair (two little-endian bytes choosing where
// the blob ends, then the blob, then the relocation list).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "AvatarCostume.h"
#include "CActor2D.h"
#include "CSceneLoaderJson.h"
#include "Plovix/Tessel/Host/CoreControl.h"
#include "pxos/FileSystem.h"

namespace {

const char kJson[] = "/d/scene.json";
const char kBlob[] = "/d/a.dsetBin";
const char kList[] = "/d/a.relinkBin";

void Put(const char* logical, const uint8_t* data, size_t size) {
  FILE* f = pxos::Fopen(logical, "wb");
  if (f == nullptr) abort();
  if (size != 0 && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
}

char gRoot[] = "/tmp/pxfuzz.XXXXXX";

void RemoveRoot() {
  pxos::Unlink(kJson);
  pxos::Unlink(kBlob);
  pxos::Unlink(kList);
  pxos::Rmdir("/d");
  rmdir(gRoot);
}

// Plays the actor a little so that its operations and jumps run.
void Exercise(CActor2D& actor) {
  for (int i = 0; i < 8; ++i) actor.update(40);
  actor.getBoundingBoxAccurate();
  CActor2D copy(actor);
  copy = actor;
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
  if (size < 1) return 0;
  AvatarCostume costume;
  const uint8_t mode = data[0] % 3;
  ++data;
  --size;
  if (mode == 0) {
    Put(kJson, data, size);
    CSceneLoaderJson loader;
    loader.setCostume(&costume);
    std::string path = kJson;
    for (const auto& element : loader.parseJsonFile(&path[0]))
      if (auto actor = boost::dynamic_pointer_cast<CActor2D>(element)) Exercise(*actor);
  } else if (mode == 1) {
    Put(kJson, data, size);
    CActor2D actor;
    actor.loadJson(kJson, &costume, nullptr);
    Exercise(actor);
  } else {
    if (size < 2) return 0;
    const size_t rest = size - 2;
    const size_t blobSize = (data[0] | data[1] << 8) % (rest + 1);
    Put(kBlob, data + 2, blobSize);
    Put(kList, data + 2 + blobSize, rest - blobSize);
    CActor2D actor;
    actor.loadDset(kBlob, &costume, nullptr);
    Exercise(actor);
  }
  Plovix::Tessel::Host::ClearCapturedAsserts();
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
