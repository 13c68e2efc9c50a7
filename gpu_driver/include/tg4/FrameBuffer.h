// Render buffers, frame-buffer attachments and completeness, and the register image of a
// render target.
#pragma once

#include <cstdint>

#include <tg4/Export.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>
#include <tg4/Texture.h>

namespace EGL {

// Filled by the outside library; the driver only reads it. The destructor releases both memories.
class TG4_API RenderBuffer : public NamedObject {
 public:
  // Empty; the destructor releases both memories.
  RenderBuffer();
  ~RenderBuffer() override;
  // The memory at the current index; null when the index is neither 0 nor 1.
  Memory* GetCurrentMemory() const { return m_CurrentIndex <= 1 ? m_pMemory[m_CurrentIndex] : nullptr; }

  uint16_t m_Width;
  uint16_t m_Height;
  uint16_t m_Stride;  // texels
  uint8_t m_Layout;   // bits 0-3: swizzle level
  uint32_t m_Format;  // hardware format word
  uint32_t m_CurrentIndex;
  Memory* m_pMemory[2];
  uint32_t m_Samples;
};

// Register image of a render target.
struct FB_REG {
  uint8_t layout;  // bits 0-3: swizzle level; bits 4-7 kept
  uint8_t kept;
  uint16_t stride;  // texels
  uint32_t address;
  uint32_t format;
};

class TG4_API FrameBufferUnit {
 public:
  // Nothing attached; the destructor releases what is.
  FrameBufferUnit();
  ~FrameBufferUnit();
  FrameBufferUnit(const FrameBufferUnit&) = delete;
  FrameBufferUnit& operator=(const FrameBufferUnit&) = delete;
  // Attach with one reference of the unit's own, releasing what was attached; SetTexture also
  // keeps the mip level.
  void SetRenderBuffer(RenderBuffer* renderBuffer);
  void SetTexture(Texture* texture, int level, uint32_t word);
  // Releases what is attached.
  void ReleaseBuffer();
  // Fills the render target's registers: 1, or 0 with nothing attached (reg zeroed) or with a missing
  // or compressed texture level (reg untouched).
  int GetRegister(FB_REG* reg) const;
  // Of the attached render buffer or texture level, not referenced for the caller; 0 or null when
  // nothing (or a missing level) is attached. Samples come from a render buffer only.
  uint32_t GetSamples() const;
  Memory* GetMemory() const;
  uint32_t Width() const;
  uint32_t Height() const;
  RenderBuffer* GetRenderBuffer() const { return m_pRenderBuffer; }
  Texture* GetTexture() const { return m_pTexture; }
  int GetLevel() const { return m_Level; }
  // The attached texture level, or null.
  TextureLevel* GetTextureLevel() const;

 private:
  void Attach(RenderBuffer* renderBuffer, Texture* texture);
  RenderBuffer* m_pRenderBuffer;
  Texture* m_pTexture;
  int32_t m_Level;
  uint32_t m_Word;
};

class TG4_API FrameBuffer : public NamedObject {
 public:
  static constexpr int kUnits = 4;
  // Four empty units; the destructor releases what they hold.
  FrameBuffer();
  ~FrameBuffer() override;
  // 1 when unit 0 holds a render buffer or a texture level with memory that is not compressed, else 0.
  int Completeness();
  // Releases what the four units hold.
  void ReleaseBuffers();
  FrameBufferUnit* GetUnit(int index) { return index >= 0 && index < kUnits ? &m_Units[index] : nullptr; }
  // The outside library clears it when it changes the attachments.
  int32_t m_Complete;

 private:
  uint32_t m_Reserved;
  FrameBufferUnit m_Units[kUnits];
};

}  // namespace EGL
