// Host control of the display stand-in: layers, composing the screen and writing PNGs.
#include <png.h>
#include <algorithm>

#include "Surfaces.h"

namespace Plovix {
namespace Tessel {
namespace Host {

namespace {
// a over b, with a's alpha scaled by the layer's opacity in percent.
uint32_t Over(uint32_t a, uint32_t b, int opacity) {
  // The pixel's own alpha is scaled by the layer's opacity and truncated. For example, alpha 0x80
  // (128) at opacity 50 gives 64, and any alpha at opacity 0 gives 0.
  const unsigned alpha = (a >> 24) * opacity / 100;
  // The result is always opaque, and b's alpha is never read, because every layer is blended over
  // a screen that starts opaque black.
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned s = a >> shift & 0xFF, d = b >> shift & 0xFF;
    // Each of blue, green and red is blended with rounding to nearest. For example, s = 255, d = 0
    // and alpha 64 give (16320 + 127) / 255 = 64.
    out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}
// Reads the shared surface set without locking, so callers must already hold the display lock.
std::vector<Surface*> SortedLayers() {
  std::vector<Surface*> layers;
  for (Surface* s : Display().surfaces) {
    if (s->registered) layers.push_back(s);
  }
  // Ties cannot occur: each Register takes a fresh order number, so every registered surface has
  // its own. Re-registering therefore puts a surface above the others of its z.
  std::sort(layers.begin(), layers.end(),
            [](Surface* a, Surface* b) { return a->z != b->z ? a->z < b->z : a->order < b->order; });
  return layers;
}
}  // namespace

void SetScreenSize(int width, int height) {
  std::lock_guard<std::mutex> g(Display().lock);
  Display().screenWidth = width;
  Display().screenHeight = height;
}

void FailCreateHandle(int count) {
  std::lock_guard<std::mutex> g(Display().lock);
  Display().failCreates = count;
}

std::vector<Layer> Layers() {
  std::lock_guard<std::mutex> g(Display().lock);
  std::vector<Layer> out;
  // The handle reported is the Surface pointer itself, the same value CreateHandle returned.
  for (Surface* s : SortedLayers()) {
    out.push_back(Layer{s, s->x, s->y, s->z, s->alpha, s->format, s->width, s->height, s->viewX, s->viewY, s->viewWidth,
                        s->viewHeight});
  }
  return out;
}

int LiveSurfaces() {
  std::lock_guard<std::mutex> g(Display().lock);
  // Counts every surface created and not yet destroyed, whether or not it is registered.
  return static_cast<int>(Display().surfaces.size());
}

Image ComposeScreen() {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  Image img;
  img.width = d.screenWidth;
  img.height = d.screenHeight;
  // Starts from opaque black, so a screen with no layers composes to all 0xFF000000.
  img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0xFF000000u);
  for (Surface* s : SortedLayers()) {
    // The viewport's window of the surface appears at the layer's position.
    for (int vy = 0; vy < s->viewHeight; ++vy) {
      // Rows and columns that fall off the screen are skipped one at a time, so a layer at a
      // negative position shows only its visible part.
      const int sy = s->y + vy;
      if (sy < 0 || sy >= img.height) continue;
      for (int vx = 0; vx < s->viewWidth; ++vx) {
        const int sx = s->x + vx;
        if (sx < 0 || sx >= img.width) continue;
        uint32_t& out = img.pixels[static_cast<size_t>(sy) * img.width + sx];
        // Reads the surface at the viewport offset, so the window's top-left pixel lands on the
        // layer's (x, y).
        out = Over(PixelArgb(*s, s->viewX + vx, s->viewY + vy), out, s->alpha);
      }
    }
  }
  return img;
}

Image SurfaceImage(tDisplayHandle handle) {
  std::lock_guard<std::mutex> g(Display().lock);
  Image img;
  Surface* s = Find(handle);
  // An unknown handle yields a 0 x 0 image with no pixels, which WritePng refuses.
  if (s == nullptr) return img;
  img.width = s->width;
  img.height = s->height;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height);
  for (int y = 0; y < s->height; ++y) {
    for (int x = 0; x < s->width; ++x) img.pixels[static_cast<size_t>(y) * img.width + x] = PixelArgb(*s, x, y);
  }
  return img;
}

bool WritePng(const Image& image, const std::string& path) {
  // An empty image is refused before libpng is called.
  if (image.width <= 0 || image.height <= 0) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
  // A row stride of 0 tells libpng the rows are packed at the image width. The call returns
  // non-zero on success.
  return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

int InvalidateCalls() {
  std::lock_guard<std::mutex> g(Display().lock);
  return Display().invalidates;
}

std::vector<tDisplayHandle> SwapCalls() {
  std::lock_guard<std::mutex> g(Display().lock);
  return Display().swaps;
}

// Every surface is deleted, so handles held from before are no longer found. Caller-supplied
// memory is not freed, because only the owned vector goes with the Surface. nextOrder, the
// window-position failures and the panel settings are left as they are.
void ResetDisplay() {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  for (Surface* s : d.surfaces) delete s;
  d.surfaces.clear();
  d.screenWidth = 320;
  d.screenHeight = 240;
  d.failCreates = 0;
  d.invalidates = 0;
  d.swaps.clear();
  d.autoRotations.clear();
  d.orientations.clear();
}

std::vector<int> AutoRotationCalls() {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  return d.autoRotations;
}

std::vector<OrientationCall> OrientationCalls() {
  DisplayState& d = Display();
  std::lock_guard<std::mutex> g(d.lock);
  return d.orientations;
}

}  // namespace Host
}  // namespace Tessel
}  // namespace Plovix
