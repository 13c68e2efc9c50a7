// Frame read-back with glReadPixels and PNG output with libpng.
#include "FrameReadBack.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace gltest {

Rgba Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Rgba{0, 0, 0, 0};
  // Rows are stored top first, but y counts up from the bottom as in GL. With height 240, At(0, 0)
  // reads stored row 239. Points off the image give transparent black.
  const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

Image ReadFrame() {
  Image image;
  EGLDisplay display = eglGetCurrentDisplay();
  EGLSurface surface = eglGetCurrentSurface(EGL_READ);
  EGLint w = 0, h = 0;
  // With no current read surface, or a surface of unusable size, the result is an empty image of
  // width 0.
  if (surface == EGL_NO_SURFACE || !eglQuerySurface(display, surface, EGL_WIDTH, &w) ||
      !eglQuerySurface(display, surface, EGL_HEIGHT, &h) || w <= 0 || h <= 0)
    return image;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
  // Alignment 1 packs the rows back to back, matching the w × 4 row size used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  image.width = w;
  image.height = h;
  image.rgba.resize(bottomUp.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // glReadPixels returns the bottom row first, so GL row y goes to stored row h − 1 − y, and the
  // image is held top first, the order PNG wants.
  for (int y = 0; y < h; ++y)
    std::copy_n(&bottomUp[static_cast<size_t>(y) * row], row, &image.rgba[static_cast<size_t>(h - 1 - y) * row]);
  return image;
}

bool WritePNG(const Image& image, const std::string& path) {
  // An empty image gives false without creating a file.
  if (image.width <= 0 || image.height <= 0) return false;
  FILE* file = std::fopen(path.c_str(), "wb");  // px-os-ok: a build-tree path, not a device path
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports errors by longjmp back to this point. `ok` then stays false, and the structures
  // are still destroyed below.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_write_row(png, &image.rgba[static_cast<size_t>(y) * image.width * 4]);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // A failed close also gives false.
  return std::fclose(file) == 0 && ok;
}

std::string ScreenPath(const std::string& name) {
  const char* dir = std::getenv("PX_SCREENS_DIR");
  // A non-empty PX_SCREENS_DIR overrides the build default. The result of mkdir is ignored, so an
  // existing folder is fine. For example, "menu" gives "<folder>/menu.png".
  std::string folder = dir && *dir ? dir : GLTEST_SCREENS_DIR;
  ::mkdir(folder.c_str(), 0755);  // px-os-ok: a build-tree folder
  return folder + "/" + name + ".png";
}

Image SaveFrame(const std::string& name) {
  Image image = ReadFrame();
  // The write result is ignored, and the frame is returned even if saving failed.
  WritePNG(image, ScreenPath(name));
  return image;
}

}  // namespace gltest

std::ostream& operator<<(std::ostream& out, const gltest::Rgba& p) {
  // Channels are printed as numbers rather than as characters.
  return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
