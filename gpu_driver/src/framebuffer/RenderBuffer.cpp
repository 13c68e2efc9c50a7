// EGL::RenderBuffer: filled by the outside library; the driver reads it and releases its memories.
#include <tg4/FrameBuffer.h>

namespace EGL {

RenderBuffer::RenderBuffer()
    : m_Width(0), m_Height(0), m_Stride(0), m_Layout(0), m_Format(0), m_CurrentIndex(0), m_pMemory(), m_Samples(0) {}

RenderBuffer::~RenderBuffer() {
  for (Memory*& memory : m_pMemory) {
    if (memory != nullptr) memory->Release();
    memory = nullptr;
  }
}

}  // namespace EGL
