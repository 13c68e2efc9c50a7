// The share group: the containers of the objects a set of contexts shares, with the default
// objects of name 0.
#pragma once

#include <tg4/Buffer.h>
#include <tg4/Export.h>
#include <tg4/FrameBuffer.h>
#include <tg4/Memory.h>
#include <tg4/Object.h>
#include <tg4/Program.h>
#include <tg4/Texture.h>

namespace EGL {

class TG4_API SharedContextES : public Object {
 public:
  // Makes the containers and the default objects of name 0, so names handed out start at 1. The
  // destructor releases frame buffers before what they attach and programs before shaders.
  SharedContextES();
  ~SharedContextES() override;

  ObjectContainerT<Memory> m_MemoryContainer;
  ProgramContainer m_ProgramContainer;
  NamedObjectContainerT<Texture> m_TextureContainer;
  NamedObjectContainerT<Buffer> m_BufferContainer;
  NamedObjectContainerT<FrameBuffer> m_FrameBufferContainer;
  NamedObjectContainerT<RenderBuffer> m_RenderBufferContainer;
};

extern TG4_API ObjectContainerT<SharedContextES> g_SharedContextContainer;

}  // namespace EGL
