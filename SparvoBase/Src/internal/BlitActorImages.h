// The pictures of one sprite-actor load: each file decoded once and its pixels shared by every
// billboard that names it, and no more decoded than an actor may hold.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <glibmm/ustring.h>

#include <SparvoBase/BlitActor.h>
#include <SparvoBase/BlitBuffer.h>

namespace blitanim {

// What the pictures of one actor may take decoded: as much as the largest single picture the
// PNG loader takes (4096 x 4096 pixels), so a short file cannot make an actor hold more than
// one such picture's worth however many children name pictures.
const size_t kActorImageBytes = size_t{64} << 20;

class Images {
 public:
  // `held`: bytes of decoded pixels the actor holds already.
  explicit Images(size_t held = 0) : mHeld(held < kActorImageBytes ? held : kActorImageBytes) {}
  // The picture at path, decoded the first time it is asked for; an empty buffer when it does
  // not load or would take the actor past kActorImageBytes (refused before it is decoded).
  CBlitBuffer get(const Glib::ustring& path);

 private:
  std::map<std::string, CBlitBuffer> mDecoded;  // by path; empty for one that did not load
  size_t mHeld;
};

// Bytes of decoded pixels the billboards hold: copies that share pixels count once.
size_t HeldBytes(const std::vector<CBlitBillboard>& billboards);

}  // namespace blitanim
