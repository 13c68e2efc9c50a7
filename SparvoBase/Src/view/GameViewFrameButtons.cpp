// The virtual buttons of a view frame's button set. Each picture file is decoded once; every
// state is pre-mixed over the frame where its button stands and kept only as far as drawing it
// can change the overlay. A set past what the frame may decode or keep is refused whole,
// before any state is made, and says so.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SparvoBase/GameViewFrame.h>
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;
using jsonlookup::Has;
using jsonlookup::Member;
using jsonlookup::Number;
using jsonlookup::Text;

namespace {
// What one set may decode: each file once, 64 MiB in all (the largest one picture the loader
// takes).
const uint64_t kSetDecodedBytes = uint64_t{64} << 20;
// What the frame's button states may take, the visible and the hidden together. A title's set
// is a few buttons of a few kilobytes each; twelve buttons whose three states each cover the
// whole 480 x 272 overlay take 18.8 MB before they are cut, and this holds 42 of those.
const uint64_t kFrameStateBytes = uint64_t{64} << 20;

uint64_t Bytes(int width, int height) { return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4; }

int16_t Side(int pixels) { return static_cast<int16_t>(std::min(pixels, 32767)); }

// The pictures one button set names, each file decoded once.
class SetPictures {
 public:
  // The decoded picture of a file; null for a file that does not load, and for any file not
  // yet decoded once the set is over its bound.
  const CBlitBuffer* Decoded(const Glib::ustring& path) {
    auto found = mDecoded.find(path.raw());
    if (found != mDecoded.end()) return found->second.get();
    if (OverBound()) return nullptr;
    std::unique_ptr<CBlitBuffer>& slot = mDecoded[path.raw()];
    slot.reset(new CBlitBuffer);
    slot->createFromPng(path);
    if (slot->pixels == nullptr) {
      slot.reset();
      return nullptr;
    }
    mBytes += Bytes(slot->width, slot->height);
    return slot.get();
  }
  bool OverBound() const { return mBytes > kSetDecodedBytes; }

 private:
  std::map<std::string, std::unique_ptr<CBlitBuffer>> mDecoded;  // null: does not load
  uint64_t mBytes = 0;
};

enum State { kUp, kDown, kHighlight, kStates };

// A member of the set that makes a button: its mask, whether it starts hidden, its decoded
// pictures (no highlight: null), where it stands, the part of its pictures it draws (what the
// overlay can hold: its touch area too) and, from the top-left, what of them drawing it can
// change on the overlay.
struct Planned {
  uint32_t id;
  bool hidden;
  const CBlitBuffer* pictures[kStates];
  long x, y;
  tRect image;
  int keepWidth, keepHeight;
};

// From the top-left of a button's pictures, the columns and rows that drawing it can change:
// up to the last pixel with some alpha in any state. A blended draw leaves the overlay as it is
// under a transparent pixel, and pre-mixing leaves a pixel transparent in every state when it
// is transparent in all of them.
void KeptPart(const Planned& b, int width, int height, int& keepWidth, int& keepHeight) {
  keepWidth = keepHeight = 0;
  for (int i = 0; i < height; ++i) {
    int right = 0;
    for (const CBlitBuffer* picture : b.pictures) {
      if (picture == nullptr || i >= picture->height) continue;
      const uint8_t* row = picture->pixels + static_cast<size_t>(i) * picture->pitch;
      for (int j = std::min(width, picture->width); j > right; --j) {
        if (row[static_cast<size_t>(j - 1) * 4 + 3] != 0) {
          right = j;
          break;
        }
      }
    }
    if (right > 0) {
      keepWidth = std::max(keepWidth, right);
      keepHeight = i + 1;
    }
  }
  if (keepWidth == 0 || keepHeight == 0) keepWidth = keepHeight = 0;
}

// The bytes a button keeps of one state: the state cut to the kept part.
uint64_t StateBytes(const Planned& b, int state) {
  const CBlitBuffer* picture = b.pictures[state];
  if (picture == nullptr) return 0;
  return Bytes(std::min(picture->width, b.keepWidth), std::min(picture->height, b.keepHeight));
}

// A new buffer holding the kept part of a picture.
boost::shared_ptr<CBlitBuffer> KeptCopy(const CBlitBuffer& picture, const Planned& b) {
  boost::shared_ptr<CBlitBuffer> copy(new CBlitBuffer);
  const int width = std::min(picture.width, b.keepWidth), height = std::min(picture.height, b.keepHeight);
  copy->createNew(width, height);
  copy->blitFromBuffer(picture, tRect{0, Side(width), 0, Side(height)}, 0, 0, false);
  return copy;
}

// At most what a kept button holds: three states of its touch area.
uint64_t MostKept(const CBlitButton& button) {
  const tRect place = button.getPosRect();
  return 3 * Bytes(static_cast<uint16_t>(place.right - place.left), static_cast<uint16_t>(place.bottom - place.top));
}
}  // namespace

void CGameViewFrame::LoadButtonConfig(OZM::Value const& buttons) {
  if (!mDefaultFile) return;
  Lock();
  mVisibleButtons.clear();
  Unlock();
  if (!buttons.isObject()) return;
  const OZM::Value& defaults = Member(Member(mDefaultFile->mRoot, "ButtonConfigs"), "Default");
  // Only what lands on the overlay is drawn (before there is one, the screen's size).
  const int overlayWidth = mOverlay ? mOverlay->width : mScreenRect.right;
  const int overlayHeight = mOverlay ? mOverlay->height : mScreenRect.bottom;

  // First what every button would keep, from its decoded pictures; nothing is made yet.
  SetPictures pictures;
  std::vector<Planned> planned;
  std::set<uint32_t> hiddenHere;
  uint64_t keptBytes = 0;
  bool refused = false;
  for (const auto& member : buttons.asMap()) {
    const char* name = member.first.c_str();
    if (name == nullptr) continue;
    const OZM::Value& entry = member.second;
    const OZM::Value& fallback = Member(defaults, name);
    // Each image from the entry (title folder), else from the default set (default folder).
    auto pick = [&](const char* key) -> const CBlitBuffer* {
      const Glib::ustring own = Text(Member(entry, key));
      const Glib::ustring folder = own.empty() ? mDefaultFolder : mTitleFolder;
      const Glib::ustring file = own.empty() ? Text(Member(fallback, key)) : own;
      return file.empty() ? nullptr : pictures.Decoded(folder + file);
    };
    Planned b{static_cast<uint32_t>(ButtonIdToMask(name)),
              Number(Member(entry, "hidden")) != 0,
              {pick("pngRelease"), pick("pngPress"), nullptr},
              0,
              0,
              {0, 0, 0, 0},
              0,
              0};
    if (Has(entry, "pngHighlight")) b.pictures[kHighlight] = pick("pngHighlight");
    if (pictures.OverBound()) {
      refused = true;
      mDebugMPI.DebugOut(kDbgLvlImportant,
                         "CGameViewFrame::LoadButtonConfig button set refused: its pictures need over %u MiB decoded\n",
                         static_cast<unsigned>(kSetDecodedBytes >> 20));
      break;
    }
    if (b.pictures[kUp] == nullptr || b.pictures[kDown] == nullptr) continue;  // a button needs its two states
    b.x = Number(Member(Has(entry, "x") ? entry : fallback, "x"));
    b.y = Number(Member(Has(entry, "y") ? entry : fallback, "y"));
    const CBlitBuffer& up = *b.pictures[kUp];
    const bool sized = overlayWidth > 0 && overlayHeight > 0;
    b.image = tRect{0, Side(sized ? std::min(up.width, overlayWidth) : up.width), 0,
                    Side(sized ? std::min(up.height, overlayHeight) : up.height)};
    // A button is drawn at its place, a negative one at the overlay's edge.
    const int left = std::max<int>(static_cast<int16_t>(static_cast<unsigned short>(b.x)), 0);
    const int top = std::max<int>(static_cast<int16_t>(static_cast<unsigned short>(b.y)), 0);
    const int drawnWidth = sized ? std::max(0, std::min<int>(b.image.right, overlayWidth - left)) : b.image.right;
    const int drawnHeight = sized ? std::max(0, std::min<int>(b.image.bottom, overlayHeight - top)) : b.image.bottom;
    KeptPart(b, drawnWidth, drawnHeight, b.keepWidth, b.keepHeight);
    for (int state = kUp; state < kStates; ++state) keptBytes += StateBytes(b, state);
    if (keptBytes > kFrameStateBytes) break;
    if (b.hidden) hiddenHere.insert(b.id);
    planned.push_back(b);
  }
  // Hidden buttons of earlier sets stay unless this one replaces them.
  Lock();
  for (const auto& hidden : mHiddenButtons) {
    if (hiddenHere.count(hidden.first) == 0) keptBytes += MostKept(hidden.second);
  }
  Unlock();
  if (!refused && keptBytes > kFrameStateBytes) {
    refused = true;
    mDebugMPI.DebugOut(kDbgLvlImportant,
                       "CGameViewFrame::LoadButtonConfig button set refused: its buttons would keep over %u MiB\n",
                       static_cast<unsigned>(kFrameStateBytes >> 20));
  }
  if (refused) return;

  for (const Planned& b : planned) {
    const CBlitBuffer& upPicture = *b.pictures[kUp];
    boost::shared_ptr<CBlitBuffer> states[kStates];
    for (int state = kUp; state < kStates; ++state) {
      if (b.pictures[state] != nullptr) states[state] = KeptCopy(*b.pictures[state], b);
    }
    // The area any state covers, then every state made opaque over the frame in that area. A
    // state whose picture is not the released one's size has no mask to match and stays as it is.
    CBlitBuffer mask;
    mask.createFromBuffer(*states[kUp]);
    for (int state : {kDown, kHighlight}) {
      if (states[state])
        mask.blitFromBuffer(*states[state], tRect{0, Side(states[state]->width), 0, Side(states[state]->height)}, 0, 0,
                            true);
    }
    if (mFrameImage.pixels != nullptr) {
      for (int state = kUp; state < kStates; ++state) {
        const CBlitBuffer* picture = b.pictures[state];
        if (picture != nullptr && picture->width == upPicture.width && picture->height == upPicture.height)
          states[state]->preMixWithBuffer(mFrameImage, b.x, b.y, &mask);
      }
    }
    CBlitButton button(states[kUp], states[kDown], b.image, static_cast<unsigned short>(b.x),
                       static_cast<unsigned short>(b.y));
    button.setImageBuffers(states[kUp], states[kDown], states[kHighlight]);
    Lock();
    if (b.hidden) {
      mHiddenButtons[b.id] = button;
    } else {
      button.addUpToBuffer(mOverlay.get());
      mVisibleButtons[b.id] = button;
    }
    Unlock();
  }
}
