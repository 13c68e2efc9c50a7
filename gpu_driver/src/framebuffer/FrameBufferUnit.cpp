// EGL::FrameBufferUnit: one attachment (a render buffer or a texture level) and its register image.
#include <tg4/FrameBuffer.h>

namespace EGL {

FrameBufferUnit::FrameBufferUnit() : m_pRenderBuffer(nullptr), m_pTexture(nullptr), m_Level(0), m_Word(0) {}

FrameBufferUnit::~FrameBufferUnit() { ReleaseBuffer(); }

// New references are taken before the old ones are released, so attaching the objects already held
// keeps them alive. The setters always pass one null, so a unit holds either a render buffer or a
// texture.
void FrameBufferUnit::Attach(RenderBuffer* renderBuffer, Texture* texture) {
  if (renderBuffer != nullptr) renderBuffer->AddRef();
  if (texture != nullptr) texture->AddRef();
  RenderBuffer* oldRenderBuffer = m_pRenderBuffer;
  Texture* oldTexture = m_pTexture;
  m_pRenderBuffer = renderBuffer;
  m_pTexture = texture;
  if (oldRenderBuffer != nullptr) oldRenderBuffer->Release();
  if (oldTexture != nullptr) oldTexture->Release();
}

void FrameBufferUnit::SetRenderBuffer(RenderBuffer* renderBuffer) {
  // Skipped only when the same render buffer is already attached and no texture is, so switching
  // from a texture always drops the texture.
  if (renderBuffer != m_pRenderBuffer || m_pTexture != nullptr) Attach(renderBuffer, nullptr);
}

void FrameBufferUnit::SetTexture(Texture* texture, int level, uint32_t word) {
  if (texture != m_pTexture || m_pRenderBuffer != nullptr) Attach(nullptr, texture);
  // Level and word are updated even when the texture itself is unchanged.
  m_Level = level;
  m_Word = word;
}

void FrameBufferUnit::ReleaseBuffer() {
  Attach(nullptr, nullptr);
  m_Level = 0;
  m_Word = 0;
}

TextureLevel* FrameBufferUnit::GetTextureLevel() const {
  return m_pTexture != nullptr ? m_pTexture->GetLevel(m_Level) : nullptr;
}

// A render buffer takes precedence over a texture. The layout keeps the high nibble already in reg
// and takes the low nibble from the source: 0x35 with a source layout of 0x0A gives 0x3A.
int FrameBufferUnit::GetRegister(FB_REG* reg) const {
  if (reg == nullptr) return 0;
  if (m_pRenderBuffer != nullptr) {
    const Memory* memory = m_pRenderBuffer->GetCurrentMemory();
    reg->stride = m_pRenderBuffer->m_Stride;
    reg->layout = uint8_t((reg->layout & 0xF0) | (m_pRenderBuffer->m_Layout & 0x0F));
    reg->address = memory != nullptr ? memory->GetPhysical() : 0;
    reg->format = m_pRenderBuffer->m_Format;
    return 1;
  }
  if (m_pTexture != nullptr) {
    const TextureLevel* level = GetTextureLevel();
    // A compressed or missing level returns 0 and leaves reg untouched.
    if (level == nullptr || level->IsCompressedTexture()) return 0;
    reg->stride = level->GetStride();
    reg->layout = uint8_t((reg->layout & 0xF0) | (level->GetSwizzle() & 0x0F));
    reg->address = level->GetPhysical();
    reg->format = level->GetFormatWord();
    return 1;
  }
  // Only with no attachment at all is every field, kept included, cleared.
  reg->layout = 0;
  reg->kept = 0;
  reg->stride = 0;
  reg->address = 0;
  reg->format = 0;
  return 0;
}

// Texture attachments report 0 samples.
uint32_t FrameBufferUnit::GetSamples() const { return m_pRenderBuffer != nullptr ? m_pRenderBuffer->m_Samples : 0; }

Memory* FrameBufferUnit::GetMemory() const {
  if (m_pRenderBuffer != nullptr) return m_pRenderBuffer->GetCurrentMemory();
  const TextureLevel* level = GetTextureLevel();
  return level != nullptr ? level->GetMemory() : nullptr;
}

uint32_t FrameBufferUnit::Width() const {
  if (m_pRenderBuffer != nullptr) return m_pRenderBuffer->m_Width;
  const TextureLevel* level = GetTextureLevel();
  return level != nullptr ? uint32_t(level->GetWidth()) : 0;
}

uint32_t FrameBufferUnit::Height() const {
  if (m_pRenderBuffer != nullptr) return m_pRenderBuffer->m_Height;
  const TextureLevel* level = GetTextureLevel();
  return level != nullptr ? uint32_t(level->GetHeight()) : 0;
}

}  // namespace EGL
