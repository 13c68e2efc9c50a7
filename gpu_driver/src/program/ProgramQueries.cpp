// EGL::Program queries and uniform setters, forwarded to the linked program.
#include <tg4/Program.h>

namespace EGL {

// Each query and setter forwards to the linked program made by the latest successful Link; Link
// and Free delete the previous one, so each call acts on that link only.
int Program::GetActiveAttributeLocation(const char* name) {
  return _zq_tg4_get_active_attribute_location(m_pLinked, name);
}

int Program::GetUniformLocation(const char* name) { return _zq_tg4_get_active_uniform_location(m_pLinked, name); }

int Program::GetActiveAttributeCount() { return _zq_tg4_get_active_attribute_count(m_pLinked); }

int Program::GetActiveAttributeMaxLength() { return _zq_tg4_get_active_attribute_max_length(m_pLinked); }

int Program::GetActiveUniformCount() { return _zq_tg4_get_active_uniform_count(m_pLinked, 1); }

int Program::GetActiveUniformMaxLength() { return _zq_tg4_get_active_uniform_max_length(m_pLinked); }

void* Program::GetActiveUniformPointer(int location) { return _zq_tg4_uniform_pointer(m_pLinked, location); }

int Program::SetUniformi(int location, int value) { return _zq_tg4_uniformi(m_pLinked, location, value); }

int Program::SetUniformiv(int location, int count, const int* values) {
  return _zq_tg4_uniformiv(m_pLinked, location, count, values);
}

int Program::SetUniformf(int location, float value) { return _zq_tg4_uniformf(m_pLinked, location, value); }

int Program::SetUniformfv(int location, int count, const float* values) {
  return _zq_tg4_uniformfv(m_pLinked, location, count, values);
}

int Program::SetUniforms(int location, const void* data, int size) {
  return _zq_tg4_uniforms(m_pLinked, location, data, size);
}

int Program::GetActiveAttribute(int index, int bufSize, int* length, int* size, uint32_t* type, char* name) {
  // An index outside the active count returns 0 with no output written.
  if (index < 0 || index >= GetActiveAttributeCount()) return 0;
  int valueType = 0;
  int count = 0;
  // A negative result from the library leaves size and type unwritten.
  if (_zq_tg4_get_active_attribute(m_pLinked, index, bufSize, length, name, &valueType, &count, nullptr) < 0) return 0;
  if (size != nullptr) *size = count;
  // The linker's value type is converted to the GL type enum before it is returned.
  if (type != nullptr) *type = __conv_program_value_type_to_gl(valueType);
  // Success also returns 0, so the outcome is seen only through the outputs.
  return 0;
}

}  // namespace EGL
