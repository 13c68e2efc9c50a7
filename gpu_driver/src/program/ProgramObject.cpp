// EGL::ProgramObject: what shaders and programs share (kind, info log, valid flag).
#include <tg4/Program.h>

namespace EGL {

ProgramObject::ProgramObject(uint32_t kind) : m_Kind(kind), m_Valid(0) {}

ProgramObject::~ProgramObject() {}

}  // namespace EGL
