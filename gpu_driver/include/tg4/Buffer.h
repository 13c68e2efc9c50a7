// Buffer objects, vertex streams and EGL images: plain device memory the core reads.
#pragma once

#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>

namespace EGL {

constexpr uint32_t kGlStaticDraw = 0x88E4;  // GL_STATIC_DRAW, the usage of a new buffer

class TG4_API Buffer : public NamedObject {
 public:
  // No memory, size 0, usage static draw. The destructor releases the memory.
  Buffer();
  ~Buffer() override;
  // 1 with size bytes of memory, reusing its own when unshared and large enough, keep copying the
  // old bytes over; 0 when none can be had (size 0, the old memory kept).
  int Alloc(uint32_t size, uint32_t usage, int keep);
  // Returns length, or 0 when nothing was copied.
  int CopyFrom(uint32_t offset, const void* data, uint32_t length);
  // The memory's addresses, 0 or null without memory.
  uint32_t GetPhysicalAddress() const;
  void* GetVirtualPointer() const;
  Memory* GetMemory() const { return m_pMemory; }
  uint32_t GetSize() const { return m_Size; }
  uint32_t GetUsage() const { return m_Usage; }

 private:
  Memory* m_pMemory;
  uint32_t m_Size;
  uint32_t m_Usage;
  uint32_t m_Reserved[4];
};

class TG4_API VertexObject : public Object {
 public:
  // No memory until Alloc; the destructor releases it.
  VertexObject();
  ~VertexObject() override;
  // 1 with size bytes of memory, reusing its own when unshared and large enough; 0 when none can
  // be had.
  int Alloc(uint32_t size);
  // Does nothing.
  void SetStream(uint32_t index, const void* data, uint32_t stride);
  Memory* GetMemory() const { return m_pMemory; }

 private:
  Memory* m_pMemory;
};

class TG4_API Image {
 public:
  // Empty; the destructor releases the memory.
  Image();
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // `memory`, when given, is referenced and must hold height rows of the stride.
  // Rows of max(width * bytesPerPixel, stride) bytes in the given or new memory: 1, or 0 for a zero
  // side, a given memory too small, or when none can be had (the image is then empty).
  int Create(uint32_t width, uint32_t height, uint32_t stride, uint32_t bytesPerPixel, Memory* memory);
  // Swizzles by the trailing zero bits of width | height when enabled and both are even, else not.
  void EnableSwizzle(int enable);
  // Releases the memory and empties the image.
  void Free();
  // The image as created; the memory stays the image's (null when empty).
  Memory* GetMemory() const { return m_pMemory; }
  uint32_t GetWidth() const { return m_Width; }
  uint32_t GetHeight() const { return m_Height; }
  uint32_t GetBytesPerPixel() const { return m_BytesPerPixel; }
  uint32_t GetSwizzle() const { return m_Swizzle; }
  uint32_t GetStride() const { return m_Stride; }

 private:
  Memory* m_pMemory;
  uint32_t m_Width;
  uint32_t m_Height;
  uint32_t m_BytesPerPixel;
  uint32_t m_Swizzle;
  uint32_t m_Stride;
};

}  // namespace EGL
