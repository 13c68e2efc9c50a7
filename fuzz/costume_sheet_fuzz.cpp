// Fuzzes the 2D library's JSON documents that name pictures: an avatar costume or a texture
// sheet (first byte, even or odd) whose pictures are one PNG cut from the input, read without
// a GL context. The document is added twice: the second time no picture may be decoded in
// vain again (a picture that failed is remembered by the texture cache, one that did not is
// held by the costume or the sheet).
// Input: the mode byte, two bytes (little-endian) choosing where the document ends, then the
// document ("/d/c.json", naming the picture "p.png"), then the picture ("/d/p.png").
#include <cstdint>
#include <cstdlib>
#include <string>

#include <Sparvo2D/AvatarCostume.h>
#include <Sparvo2D/CTextureManager.h>
#include <Sparvo2D/CTextureSheet.h>
#include "FuzzFiles.h"
#include "Plovix/Tessel/Host/CoreControl.h"

namespace {

const char kDocument[] = "/d/c.json";
const char kPicture[] = "/d/p.png";

// Reports that only a picture that failed to decode raises.
int FailedDecodes() {
  int n = 0;
  for (const std::string& text : Plovix::Tessel::Host::CapturedAsserts())
    n += text.rfind("CTexturePNG::LoadPNG()", 0) == 0 || text.rfind("CTexturePNG: Unsupported", 0) == 0 ||
         text.rfind("CTexture::InitRAMTexture", 0) == 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzfiles::MakeRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool sheet = data[0] & 1;
  fuzzfiles::PutPair(data + 1, size - 1, kDocument, kPicture);
  Plovix::Tessel::Host::ClearCapturedAsserts();
  {
    AvatarCostume costume;
    CTextureSheet textures;
    for (int pass = 0; pass < 2; ++pass) {
      const int before = FailedDecodes();
      if (sheet) {
        textures.addFromJson(kDocument);
      } else {
        costume.addFromJson(kDocument, nullptr, 0);
      }
      if (pass == 1 && FailedDecodes() != before) abort();
    }
    for (const auto& component : costume.mComponents)
      for (const auto& variation : component.second) costume.getAvatarTexturePiece(component.first, variation.first);
  }
  CTextureManager::Destroy();
  Plovix::Tessel::Host::ClearCapturedAsserts();
  Plovix::Tessel::Host::ClearCapturedDebug();
  return 0;
}
