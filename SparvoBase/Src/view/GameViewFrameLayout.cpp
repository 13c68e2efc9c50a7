// The view frame's layout: the frame image and viewport of a layout, the virtual buttons of a
// button set (pre-mixed over the frame so every state covers the same area opaquely), showing,
// hiding and blinking buttons, and button names.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <SparvoBase/GameViewFrame.h>
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;
using jsonlookup::Has;
using jsonlookup::Member;
using jsonlookup::Number;
using jsonlookup::Text;

namespace {
// What one button set may make. Each picture file is decoded once, and none once the set's
// decoded pictures reach 64 MiB (the largest one picture the loader takes). The states it keeps
// (each its own copy: pre-mixing bakes in the frame where the button stands) are bounded by
// 16 MiB: a picture is its button's touch area, so the three states of a set's visible and
// hidden buttons cover the overlay about six times (3 MiB on a 480 x 272 screen).
const size_t kSetDecodedBytes = size_t{64} << 20;
const size_t kSetStateBytes = size_t{16} << 20;

size_t Bytes(const CBlitBuffer& image) { return static_cast<size_t>(image.pitch) * image.height; }

tRect Whole(const CBlitBuffer& image) {
  return tRect{0, static_cast<int16_t>(image.width), 0, static_cast<int16_t>(image.height)};
}

// The part of a picture the overlay can show: a picture larger than the overlay is cut to it
// (before the overlay's size is known, it stays whole).
tRect Shown(const CBlitBuffer& image, int overlayWidth, int overlayHeight) {
  if (overlayWidth <= 0 || overlayHeight <= 0) return Whole(image);
  return tRect{0, static_cast<int16_t>(std::min(image.width, overlayWidth)), 0,
               static_cast<int16_t>(std::min(image.height, overlayHeight))};
}

// The largest picture the frame keeps: the overlay's size, or the screen's without one.
void ShownSize(const boost::shared_ptr<CBlitBuffer>& overlay, tRect screen, int& width, int& height) {
  width = overlay ? overlay->width : screen.right;
  height = overlay ? overlay->height : screen.bottom;
}

// A new buffer holding the shown part of a picture.
boost::shared_ptr<CBlitBuffer> ShownCopy(const CBlitBuffer& image, tRect part) {
  boost::shared_ptr<CBlitBuffer> copy(new CBlitBuffer);
  copy->createNew(part.right, part.bottom);
  copy->blitFromBuffer(image, part, 0, 0, false);
  return copy;
}

// The pictures one button set names, each file decoded once.
class SetPictures {
 public:
  // The decoded picture of a file, or none for a file that does not load or once the set has
  // decoded its bound.
  const CBlitBuffer* Decoded(const Glib::ustring& path) {
    auto found = mDecoded.find(path.raw());
    if (found != mDecoded.end()) return found->second.get();
    std::unique_ptr<CBlitBuffer>& slot = mDecoded[path.raw()];
    if (mDecodedBytes >= kSetDecodedBytes) return nullptr;
    slot.reset(new CBlitBuffer);
    slot->createFromPng(path);
    if (slot->pixels == nullptr) {
      slot.reset();
      return nullptr;
    }
    mDecodedBytes += Bytes(*slot);
    return slot.get();
  }
  // Takes room for states of these bytes; false once the set has kept its bound.
  bool Keep(size_t bytes) {
    if (bytes > kSetStateBytes - mStateBytes) return false;
    mStateBytes += bytes;
    return true;
  }

 private:
  std::map<std::string, std::unique_ptr<CBlitBuffer>> mDecoded;  // null: not loaded
  size_t mDecodedBytes = 0;
  size_t mStateBytes = 0;
};
}  // namespace

void CGameViewFrame::LoadImage(OZM::Value const& layout) {
  const OZM::Value& title =
      Member(Member(mTitleFile ? mTitleFile->mRoot : OZM::Value::null, "ViewFrameConfigs"), "Default");
  const OZM::Value& fallback =
      Member(Member(mDefaultFile ? mDefaultFile->mRoot : OZM::Value::null, "ViewFrameConfigs"), "Default");
  Glib::ustring folder = mTitleFolder, name;
  if (Has(layout, "png")) {
    name = Text(layout["png"]);
  } else if (Has(title, "png")) {
    name = Text(title["png"]);
  } else {
    folder = mDefaultFolder;
    name = Text(Member(fallback, "png"));
  }
  if (!name.empty()) {
    // Only the part the overlay shows is kept.
    CBlitBuffer image;
    image.createFromPng(folder + name);
    int shownWidth = 0, shownHeight = 0;
    ShownSize(mOverlay, mScreenRect, shownWidth, shownHeight);
    const tRect part = Shown(image, shownWidth, shownHeight);
    if (image.pixels != nullptr && (part.right != image.width || part.bottom != image.height)) {
      mFrameImage = *ShownCopy(image, part);
    } else if (image.pixels != nullptr) {
      mFrameImage = image;
    }
  }
  long view[4];
  const char* keys[4] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    const OZM::Value& from = Has(layout, keys[i]) ? layout : Has(title, keys[i]) ? title : fallback;
    view[i] = Number(Member(from, keys[i]));
  }
  const int16_t x = static_cast<int16_t>(view[0]), y = static_cast<int16_t>(view[1]);
  const uint16_t w = static_cast<uint16_t>(view[2] < 0 ? 0 : view[2]),
                 h = static_cast<uint16_t>(view[3] < 0 ? 0 : view[3]);
  Lock();  // the event thread reads the viewport
  const bool moved = x != mViewX || y != mViewY || w != mViewW || h != mViewH;
  mViewX = x;
  mViewY = y;
  mViewW = w;
  mViewH = h;
  if (moved) mDisplayMPI.SetViewport(mOverlayHandle, x, y, w, h);
  if (mOverlay && mFrameImage.pixels != nullptr) mOverlay->blitFromBuffer(mFrameImage, mScreenRect, 0, 0, false);
  Unlock();
}

void CGameViewFrame::LoadButtonConfig(OZM::Value const& buttons) {
  if (!mDefaultFile) return;
  Lock();
  mVisibleButtons.clear();
  Unlock();
  if (!buttons.isObject()) return;
  const OZM::Value& defaults = Member(Member(mDefaultFile->mRoot, "ButtonConfigs"), "Default");
  int shownWidth = 0, shownHeight = 0;
  ShownSize(mOverlay, mScreenRect, shownWidth, shownHeight);
  SetPictures pictures;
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
    const CBlitBuffer* const upImage = pick("pngRelease");
    const CBlitBuffer* const downImage = pick("pngPress");
    const CBlitBuffer* const highlightImage = Has(entry, "pngHighlight") ? pick("pngHighlight") : nullptr;
    if (upImage == nullptr || downImage == nullptr) continue;  // a button needs its two states
    const tRect upPart = Shown(*upImage, shownWidth, shownHeight),
                downPart = Shown(*downImage, shownWidth, shownHeight),
                highlightPart = highlightImage ? Shown(*highlightImage, shownWidth, shownHeight) : tRect{0, 0, 0, 0};
    const auto area = [](tRect part) { return static_cast<size_t>(part.right) * part.bottom * 4; };
    if (!pictures.Keep(area(upPart) + area(downPart) + area(highlightPart))) {
      mDebugMPI.DebugOut(kDbgLvlImportant,
                         "CGameViewFrame::LoadButtonConfig %s left out: the set's pictures are too large\n", name);
      continue;
    }
    boost::shared_ptr<CBlitBuffer> up = ShownCopy(*upImage, upPart), down = ShownCopy(*downImage, downPart), highlight;
    if (highlightImage != nullptr) highlight = ShownCopy(*highlightImage, highlightPart);
    const long x = Number(Member(Has(entry, "x") ? entry : fallback, "x"));
    const long y = Number(Member(Has(entry, "y") ? entry : fallback, "y"));
    // The area any state covers, then every state made opaque over the frame in that area.
    CBlitBuffer mask;
    mask.createFromBuffer(*up);
    mask.blitFromBuffer(*down, Whole(*down), 0, 0, true);
    if (highlight) mask.blitFromBuffer(*highlight, Whole(*highlight), 0, 0, true);
    if (mFrameImage.pixels != nullptr) {
      up->preMixWithBuffer(mFrameImage, x, y, &mask);
      down->preMixWithBuffer(mFrameImage, x, y, &mask);
      if (highlight) highlight->preMixWithBuffer(mFrameImage, x, y, &mask);
    }
    CBlitButton button(up, down, Whole(*up), static_cast<unsigned short>(x), static_cast<unsigned short>(y));
    button.setImageBuffers(up, down, highlight);
    const uint32_t id = static_cast<uint32_t>(ButtonIdToMask(name));
    Lock();
    if (Number(Member(entry, "hidden")) != 0) {
      mHiddenButtons[id] = button;
    } else {
      button.addUpToBuffer(mOverlay.get());
      mVisibleButtons[id] = button;
    }
    Unlock();
  }
}

unsigned char CGameViewFrame::ShowVirtualButton(Glib::ustring const& name, unsigned char show) {
  const uint32_t id = static_cast<uint32_t>(ButtonIdToMask(name));
  Lock();
  std::map<uint32_t, CBlitButton>& from = show ? mHiddenButtons : mVisibleButtons;
  auto it = from.find(id);
  if (it == from.end()) {
    Unlock();
    return 0;
  }
  CBlitButton button = it->second;
  from.erase(it);
  if (show) {
    if (ReachesBar(button)) ClearVolumeBars();
    button.addUpToBuffer(mOverlay.get());
    mVisibleButtons[id] = button;
  } else {
    const tRect place = button.getPosRect();
    if (mOverlay && mFrameImage.pixels != nullptr)
      mOverlay->blitFromBuffer(mFrameImage, place, place.left, place.top, false);
    mHiddenButtons[id] = button;
    // A hidden button blinks no more.
    if (mBlinkMask == id) mBlinkMask = 0;
    for (auto& visible : mVisibleButtons) DrawButton(visible.second, (mVirtualButtons & visible.first) != 0);
  }
  Unlock();
  return 1;
}

unsigned char CGameViewFrame::BlinkVirtualButton(Glib::ustring const& name, unsigned char on, unsigned long periodMs) {
  mBlinkPeriodMs = static_cast<uint32_t>(periodMs);
  const uint32_t id = static_cast<uint32_t>(ButtonIdToMask(name));
  Lock();
  auto it = mVisibleButtons.find(id);
  if (it == mVisibleButtons.end()) {
    Unlock();
    return 0;
  }
  if (on) {
    mBlinkMask = id;
    it->second.addHighlightToBuffer(mOverlay.get());
    mBlinkOn = true;
    mNextBlinkMs = mKernelMPI.GetElapsedTimeAsMSecs() + mBlinkPeriodMs;
  } else {
    it->second.addUpToBuffer(mOverlay.get());
    mBlinkMask = 0;
    mBlinkOn = false;
  }
  Unlock();
  return 1;
}

unsigned char CGameViewFrame::ChangeViewFrame(Glib::ustring const& layout, Glib::ustring const& buttons) {
  if (!mTitleFile) return 0;
  const OZM::Value& layouts = Member(mTitleFile->mRoot, "ViewFrameConfigs");
  const OZM::Value& sets = Member(mTitleFile->mRoot, "ButtonConfigs");
  if (!Has(layouts, layout.c_str()) || !Has(sets, buttons.c_str())) return 0;
  LoadImage(layouts[layout]);
  LoadButtonConfig(sets[buttons]);
  return 1;
}

// Key words, each up to the next "_" (the last up to "Button"), from the start of the name or
// from past "Combo" and one separator.
unsigned long CGameViewFrame::ButtonIdToMask(Glib::ustring const& name) {
  static const struct {
    const char* word;
    unsigned long mask;
  } kWords[] = {{"A", 0x10},     {"B", 0x20},     {"LeftShoulder", 0x40}, {"RightShoulder", 0x80},
                {"Home", 0x100}, {"Hint", 0x200}, {"Pause", 0x400}};
  const std::string& text = name.raw();
  const std::string::size_type end = text.find("Button");
  if (end == std::string::npos) return 0;
  const std::string::size_type combo = text.find("Combo");
  std::string::size_type start = combo == std::string::npos ? 0 : combo + 6;
  unsigned long mask = 0;
  while (start < end) {
    std::string::size_type stop = text.find('_', start);
    if (stop == std::string::npos || stop > end) stop = end;
    const std::string word = text.substr(start, stop - start);
    for (const auto& known : kWords) {
      if (word == known.word) mask |= known.mask;
    }
    start = stop + 1;
  }
  return mask;
}
