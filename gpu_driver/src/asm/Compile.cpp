// Shader-language entry and the small accessors of a shader object.
#include <cstdlib>
#include <cstring>

#include <tg4/ShaderAssembler.h>

extern "C" char* zq_tg4_llvm_compile(const char*, int, char*, int) {
  // This system has no shading-language front end: shaders reach the driver as objects.
  return nullptr;
}

extern "C" ShaderObject* zq_tg4_compile_shader(const char* source, int, int isVertex, zq_tg4_alloc_fn alloc,
                                               zq_tg4_free_fn free, int logSize, char* logBuffer) {
  // The front end above returns null for any input, so this call ends here with null and the log
  // untouched.
  char* text = zq_tg4_llvm_compile(source, isVertex, logBuffer, logSize);
  if (text == nullptr) return nullptr;
  // Cleared first so the log holds only this assembly's messages.
  if (logBuffer != nullptr && logSize > 0) logBuffer[0] = '\0';
  _zq_tg4_asm_seterror_buffer(logSize, logBuffer);
  ShaderObject* object = _zq_tg4_asm_do_(text, alloc, free, nullptr);
  std::free(text);
  // Unset so later assemblies no longer write into the caller's buffer.
  _zq_tg4_asm_seterror_buffer(0, nullptr);
  if (object != nullptr) {
    // The object points at the caller's buffer rather than a copy, so that buffer must outlive the
    // object.
    object->infoLog = logBuffer;
    object->infoLogLength = logBuffer != nullptr ? static_cast<unsigned int>(std::strlen(logBuffer)) : 0;
  }
  return object;
}

extern "C" void zq_tg4_delete_shader(ShaderObject* object, zq_tg4_free_fn free) {
  // Nothing is freed when either pointer is null.
  if (object != nullptr && free != nullptr) free(object);
}

extern "C" char* zq_tg4_get_shader_info_log(ShaderObject* object) {
  return object != nullptr ? object->infoLog : nullptr;
}

extern "C" unsigned int zq_tg4_get_shader_info_log_length(ShaderObject* object) {
  return object != nullptr ? object->infoLogLength : 0;
}
