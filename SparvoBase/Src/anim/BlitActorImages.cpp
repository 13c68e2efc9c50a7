// The pictures of a sprite-actor load (see internal/BlitActorImages.h).
#include "internal/BlitActorImages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "Plovix/Tessel/DebugMPI.h"
#include "pxos/FileSystem.h"

namespace blitanim {

namespace {

// The size a PNG file's header gives, read without decoding anything; false when the file
// cannot be read (or is no regular file) or does not begin as a PNG file does.
bool PngSize(const Glib::ustring& path, uint64_t& width, uint64_t& height) {
  FILE* file = pxos::FopenRegular(path.c_str());
  if (file == nullptr) return false;
  unsigned char head[24];
  const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  static const unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (!read || !std::equal(kStart, kStart + 16, head)) return false;
  const auto word = [&](int at) {
    return uint64_t{head[at]} << 24 | uint64_t{head[at + 1]} << 16 | uint64_t{head[at + 2]} << 8 | head[at + 3];
  };
  width = word(16);
  height = word(20);
  return true;
}

void Refuse(const Glib::ustring& path) {
  Plovix::Tessel::CDebugMPI(0).DebugOut(Plovix::Tessel::kDbgLvlImportant,
                                        "CBlitActor::loadJson image %s refused: the actor's images would pass %u "
                                        "bytes\n",
                                        path.c_str(), static_cast<unsigned>(kActorImageBytes));
}

size_t Bytes(const CBlitBuffer& image) {
  return image.pixels != nullptr && image.pitch > 0 && image.height > 0
             ? static_cast<size_t>(image.pitch) * static_cast<size_t>(image.height)
             : 0;
}

}  // namespace

CBlitBuffer Images::get(const Glib::ustring& path) {
  const auto known = mDecoded.find(path.raw());
  if (known != mDecoded.end()) return known->second;
  CBlitBuffer& image = mDecoded[path.raw()];
  // Weighed before it is decoded, by its header; weighed again after, for a file whose header
  // could not be read here and yet decoded.
  uint64_t width = 0, height = 0;
  if (PngSize(path, width, height) && width * height * 4 > kActorImageBytes - mHeld) {
    Refuse(path);
    return image;
  }
  image.createFromPng(path);
  const size_t bytes = Bytes(image);
  if (bytes > kActorImageBytes - mHeld) {
    image = CBlitBuffer();
    Refuse(path);
    return image;
  }
  mHeld += bytes;
  return image;
}

size_t HeldBytes(const std::vector<CBlitBillboard>& billboards) {
  std::set<const unsigned char*> counted;
  size_t bytes = 0;
  for (const CBlitBillboard& billboard : billboards) {
    const unsigned char* owned = billboard.mImage.ownedPixels.get();
    if (owned != nullptr && counted.insert(owned).second) bytes += Bytes(billboard.mImage);
  }
  return bytes;
}

}  // namespace blitanim
