// EGL::Image: the memory and layout of an EGL image.
#include <tg4/Buffer.h>

namespace EGL {

Image::Image() : m_pMemory(nullptr), m_Width(0), m_Height(0), m_BytesPerPixel(0), m_Swizzle(0), m_Stride(0) {}

Image::~Image() { Free(); }

int Image::Create(uint32_t width, uint32_t height, uint32_t stride, uint32_t bytesPerPixel, Memory* memory) {
  Free();
  if (width == 0 || height == 0) return 0;
  uint64_t rowBytes = uint64_t(width) * bytesPerPixel;
  if (rowBytes < stride) rowBytes = stride;
  uint64_t bytes = rowBytes * height;
  if (bytes > 0xFFFFFFFFu) return 0;
  if (memory != nullptr) {
    // A block too small for the image would let its users write past it.
    if (memory->GetSize() < bytes) return 0;
    memory->AddRef();
  } else {
    memory = __drv_memory_alloc(uint32_t(bytes), 64);
    if (memory == nullptr) return 0;
  }
  m_pMemory = memory;
  m_Width = width;
  m_Height = height;
  m_BytesPerPixel = bytesPerPixel;
  m_Stride = uint32_t(rowBytes);
  return 1;
}

void Image::EnableSwizzle(int enable) {
  m_Swizzle = 0;
  if (enable && (m_Width | m_Height) != 0 && m_Width % 2 == 0 && m_Height % 2 == 0)
    m_Swizzle = uint32_t(__builtin_ctz(m_Width | m_Height));
}

void Image::Free() {
  if (m_pMemory != nullptr) m_pMemory->Release();
  m_pMemory = nullptr;
  m_Width = m_Height = m_BytesPerPixel = m_Swizzle = m_Stride = 0;
}

}  // namespace EGL
