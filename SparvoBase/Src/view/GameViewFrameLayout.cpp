// The view frame's layout: the frame image and viewport of a layout, showing, hiding and
// blinking buttons, and button names (the buttons of a set: GameViewFrameButtons.cpp).
#include <algorithm>
#include <cstring>
#include <string>

#include <SparvoBase/GameViewFrame.h>
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;
using jsonlookup::Has;
using jsonlookup::Member;
using jsonlookup::Number;
using jsonlookup::Text;

namespace {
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
