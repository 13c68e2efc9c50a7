// EGL::SharedContextES: the share group's containers and its default objects of name 0.
#include <tg4/SharedContext.h>
#include "texture/GlEnums.h"

namespace EGL {

SharedContextES::SharedContextES() {
  // Name 0 stays bound in every named container, so names handed out start at 1.
  auto* texture = static_cast<Texture*>(m_TextureContainer.Create(0));
  if (texture != nullptr) {
    TextureLevel* level = texture->CreateLevel(0, 0, gl::RGBA, gl::UNSIGNED_BYTE, 1, 1);
    static const uint8_t kTransparentBlack[4] = {0, 0, 0, 0};
    if (level != nullptr) level->CopyBits(kTransparentBlack, gl::RGBA, gl::UNSIGNED_BYTE, 1, 0, 0, 1, 1);
  }
  m_BufferContainer.Create(0);
  m_FrameBufferContainer.Create(0);
  m_RenderBufferContainer.Create(0);
  m_ProgramContainer.CreateProgram();
}

// Frame buffers go before what they attach, programs before their shaders.
SharedContextES::~SharedContextES() {
  m_FrameBufferContainer.ReleaseAll();
  m_TextureContainer.ReleaseAll();
  m_BufferContainer.ReleaseAll();
  m_RenderBufferContainer.ReleaseAll();
  m_ProgramContainer.ReleaseAll();
}

}  // namespace EGL
