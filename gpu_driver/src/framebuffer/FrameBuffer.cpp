// EGL::FrameBuffer: four attachments; unit 0 decides completeness.
#include <tg4/FrameBuffer.h>

namespace EGL {

FrameBuffer::FrameBuffer() : m_Complete(0), m_Reserved(0), m_Units() {}

FrameBuffer::~FrameBuffer() { ReleaseBuffers(); }

// Once m_Complete is 1, it is returned without looking at the units again; nothing here clears it.
// Only unit 0 counts: any render buffer makes it complete, while a texture needs a level that has
// memory and is not compressed.
int FrameBuffer::Completeness() {
  if (m_Complete == 1) return 1;
  const FrameBufferUnit& unit = m_Units[0];
  bool complete = unit.GetRenderBuffer() != nullptr;
  if (!complete && unit.GetTexture() != nullptr) {
    const TextureLevel* level = unit.GetTextureLevel();
    complete = level != nullptr && level->GetMemory() != nullptr && !level->IsCompressedTexture();
  }
  if (!complete) return 0;
  m_Complete = 1;
  return 1;
}

void FrameBuffer::ReleaseBuffers() {
  // Each unit drops its attachment and resets its level and word.
  for (FrameBufferUnit& unit : m_Units) unit.ReleaseBuffer();
}

}  // namespace EGL
