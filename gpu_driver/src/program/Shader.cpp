// EGL::Shader: a shader's source text and its shader object, from a binary or from the compiler.
#include <cstdlib>
#include <cstring>

#include <tg4/Program.h>

namespace EGL {

Shader::Shader(SHADER_TYPE type)
    : ProgramObject(kShader),
      m_Type(type),
      m_pObject(nullptr),
      m_pSource(nullptr),
      m_SourceLength(0),
      m_Message(),
      m_Reserved(0) {}

Shader::~Shader() { FreeAll(); }

void Shader::DeleteObject() {
  zq_tg4_delete_shader(m_pObject, free);
  m_pObject = nullptr;
  m_Valid = 0;
}

// Nothing is replaced until the call is known to be good: a refused call keeps the old source.
int Shader::SetSource(int count, const char* const* strings, const int* lengths) {
  if (strings == nullptr || count <= 0) return kGlInvalidValue;
  uint64_t total = 0;
  for (int i = 0; i < count; ++i) {
    if (strings[i] == nullptr) continue;
    total += lengths != nullptr && lengths[i] >= 1 ? uint64_t(lengths[i]) : strlen(strings[i]);
  }
  if (total == 0) return kGlInvalidValue;
  if (total >= 0xFFFFFFFFu) return kGlOutOfMemory;
  auto* joined = static_cast<char*>(malloc(total + 1));
  if (joined == nullptr) return kGlOutOfMemory;
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    if (strings[i] == nullptr) continue;
    size_t n = lengths != nullptr && lengths[i] >= 1 ? size_t(lengths[i]) : strlen(strings[i]);
    memcpy(joined + at, strings[i], n);
    at += n;
  }
  joined[at] = '\0';
  free(m_pSource);
  m_pSource = joined;
  m_SourceLength = uint32_t(total);
  return 0;
}

int Shader::SetBinary(const void* data, int size) {
  DeleteObject();
  if (data == nullptr || size <= 0) return 0;
  auto* block = static_cast<ShaderObject*>(malloc(sizeof(ShaderObject) + size_t(size)));
  if (block == nullptr) return 0;
  // The copy follows the header in the same block, as the assembler lays out its objects.
  block->size = uint32_t(size);
  block->object = reinterpret_cast<unsigned int*>(block + 1);
  block->infoLog = nullptr;
  block->infoLogLength = 0;
  memcpy(block->object, data, size_t(size));
  m_pObject = block;
  m_Valid = 1;
  return 1;
}

int Shader::Compile() {
  DeleteObject();
  if (m_pSource == nullptr) return 0;
  ShaderObject* object = zq_tg4_compile_shader(m_pSource, int(m_SourceLength), m_Type == kVertexShader ? 1 : 0, malloc,
                                               free, int(sizeof m_Message), m_Message);
  if (object == nullptr) return 0;
  m_pObject = object;
  m_Valid = 1;
  return 1;
}

void Shader::FreeAll() {
  DeleteObject();
  free(m_pSource);
  m_pSource = nullptr;
  m_SourceLength = 0;
}

}  // namespace EGL
