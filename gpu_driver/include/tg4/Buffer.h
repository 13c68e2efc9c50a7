// Buffer objects, vertex streams and EGL images: plain device memory the core reads.
#ifndef TG4_BUFFER_H
#define TG4_BUFFER_H

#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>

namespace EGL {

constexpr uint32_t kGlStaticDraw = 0x88E4;  // GL_STATIC_DRAW, the usage of a new buffer

class TG4_API Buffer : public NamedObject {
 public:
  Buffer();
  ~Buffer() override;
  int Alloc(uint32_t size, uint32_t usage, int keep);
  // Returns length, or 0 when nothing was copied.
  int CopyFrom(uint32_t offset, const void* data, uint32_t length);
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
  VertexObject();
  ~VertexObject() override;
  int Alloc(uint32_t size);
  void SetStream(uint32_t index, const void* data, uint32_t stride);
  Memory* GetMemory() const { return m_pMemory; }

 private:
  Memory* m_pMemory;
};

class TG4_API Image {
 public:
  Image();
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // `memory`, when given, is referenced and must hold height rows of the stride.
  int Create(uint32_t width, uint32_t height, uint32_t stride, uint32_t bytesPerPixel, Memory* memory);
  void EnableSwizzle(int enable);
  void Free();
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

#endif
