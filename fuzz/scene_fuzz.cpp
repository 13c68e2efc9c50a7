// Fuzzes the 2D library's scene loaders. First byte: 0 reads the rest as a JSON scene, 1 as
// a JSON actor document, 2 as an actor dataset pair (two little-endian bytes choosing where
// the blob ends, then the blob, then the relocation list), 3 as the same pair whose cels are
// made into sprite cels (the element form).
#include <cstdint>
#include <string>

#include <Sparvo2D/AvatarCostume.h>
#include <Sparvo2D/CActor2D.h>
#include <Sparvo2D/CSceneLoaderDset.h>
#include <Sparvo2D/CSceneLoaderJson.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {

const char kJson[] = "/d/scene.json";
const char kBlob[] = "/d/a.dsetBin";
const char kList[] = "/d/a.relinkBin";

// Plays the actor a little so that its operations and jumps run.
void Exercise(CActor2D& actor) {
  for (int i = 0; i < 8; ++i) actor.update(40);
  actor.getBoundingBoxAccurate();
  CActor2D copy(actor);
  copy = actor;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  AvatarCostume costume;
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  if (mode == 0) {
    fuzzfiles::Put(kJson, data, size);
    CSceneLoaderJson loader;
    loader.setCostume(&costume);
    std::string path = kJson;
    for (const auto& element : loader.parseJsonFile(&path[0]))
      if (auto actor = boost::dynamic_pointer_cast<CActor2D>(element)) Exercise(*actor);
  } else if (mode == 1) {
    fuzzfiles::Put(kJson, data, size);
    CActor2D actor;
    actor.loadJson(kJson, &costume, nullptr);
    Exercise(actor);
  } else if (mode == 2) {
    if (size < 2) return 0;
    fuzzfiles::PutPair(data, size, kBlob, kList);
    CActor2D actor;
    actor.loadDset(kBlob, &costume, nullptr);
    Exercise(actor);
  } else {
    if (size < 2) return 0;
    fuzzfiles::PutPair(data, size, kBlob, kList);
    CSceneLoaderDset loader;
    loader.setCostume(&costume);
    const tDsetActor2D* root = nullptr;
    const tDsetGraphicElement* element = nullptr;
    const tDsetSpriteCel* cels = nullptr;
    uint32_t count = 0;
    if (!loader.loadActorDataset(kBlob, root) || !loader.actorCels(root, element, count, cels)) return 0;
    // Each cel twice, so that the second pass finds every ID already made.
    boost::shared_ptr<CSprite> sprite(new CSprite);
    loader.parseGraphicElementPortion(element, sprite.get());
    for (int pass = 0; pass < 2; ++pass)
      for (uint32_t i = 0; i < count; ++i)
        sprite->attach(loader.parseSpriteCel(reinterpret_cast<const tDsetSpriteCel*>(
            reinterpret_cast<const unsigned char*>(cels) + i * CSceneLoaderDset::kSpriteCelSize)));
  }
  Plovix::Tessel::Host::ClearCapturedAsserts();
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
