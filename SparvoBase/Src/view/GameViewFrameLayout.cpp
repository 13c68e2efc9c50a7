// The view frame's layout: the frame image and viewport of a layout, the virtual buttons of a
// button set (pre-mixed over the frame so every state covers the same area opaquely), showing,
// hiding and blinking buttons, and button names.
#include <cstring>

#include <SparvoBase/GameViewFrame.h>
#include "internal/JsonLookup.h"

using namespace Plovix::Tessel;
using jsonlookup::Has;
using jsonlookup::Member;
using jsonlookup::Number;
using jsonlookup::Text;

namespace {
// An image of the description, or none for an empty name or a file that does not load.
boost::shared_ptr<CBlitBuffer> Image(const Glib::ustring& folder, const Glib::ustring& name) {
  if (name.empty()) return boost::shared_ptr<CBlitBuffer>();
  boost::shared_ptr<CBlitBuffer> image(new CBlitBuffer);
  image->createFromPng(folder + name);
  if (image->pixels == nullptr) return boost::shared_ptr<CBlitBuffer>();
  return image;
}

tRect Whole(const CBlitBuffer& image) {
  return tRect{0, static_cast<int16_t>(image.width), 0, static_cast<int16_t>(image.height)};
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
  if (!name.empty()) mFrameImage.createFromPng(folder + name);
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
  for (const auto& member : buttons.asMap()) {
    const char* name = member.first.c_str();
    if (name == nullptr) continue;
    const OZM::Value& entry = member.second;
    const OZM::Value& fallback = Member(defaults, name);
    // Each image from the entry (title folder), else from the default set (default folder).
    auto pick = [&](const char* key) {
      const Glib::ustring own = Text(Member(entry, key));
      return own.empty() ? Image(mDefaultFolder, Text(Member(fallback, key))) : Image(mTitleFolder, own);
    };
    boost::shared_ptr<CBlitBuffer> up = pick("pngRelease"), down = pick("pngPress"), highlight;
    if (Has(entry, "pngHighlight")) highlight = pick("pngHighlight");
    if (!up || !down) continue;  // a button needs its two states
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
