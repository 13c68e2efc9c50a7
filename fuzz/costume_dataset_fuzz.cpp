// Fuzzes the 2D library's dataset loading: a blob and a relocation list cut from the input
// are loaded with LoadDset (whose root must lie inside the blob) and read as an avatar
// costume, whose pieces are then looked up and turned into quads.
// Input: two bytes (little-endian) choosing where the blob ends, then the blob, then the list.
#include <cstdint>
#include <string>

#include <Sparvo2D/Avatar2DElement.h>
#include <Sparvo2D/AvatarCostume.h>
#include <Sparvo2D/CSceneLoaderDset.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {
const char kBlob[] = "/d/c.dsetBin";
const char kList[] = "/d/c.relinkBin";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t blobSize = fuzzfiles::PutPair(data, size, kBlob, kList);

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
