// Shader assembler entry points of libtg4: assembly text in, a relocatable shader object out.
// The assembler keeps its state in process-wide variables: one assembly at a time per process.
#pragma once

#include <stddef.h>

#include <tg4/Export.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* (*zq_tg4_alloc_fn)(size_t bytes);
typedef void (*zq_tg4_free_fn)(void* block);
typedef void (*zq_tg4_log_fn)(const char* message);

// Block that heads every shader object. The object itself (32-bit little-endian words in tagged
// chunks) follows the block in the same allocation; `object` points at its first word.
typedef struct ShaderObject {
  unsigned int size;           // bytes of the object
  unsigned int* object;        // first word of the object
  char* infoLog;               // set by zq_tg4_compile_shader
  unsigned int infoLogLength;  // set by zq_tg4_compile_shader
} ShaderObject;

struct AsmNode;

// Front end: parse text into a tree held in a pool of poolBytes-sized blocks from alloc. The handle
// is the caller's until unload; null for no text or alloc, a pool below 1 byte, no memory or a
// syntax error (the message is in the error buffer).
TG4_API struct AsmNode* _zq_tg4_asm_load_(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free,
                                          zq_tg4_log_fn log, int poolBytes);
// Frees the pool through the free function given at load; anything but a loaded unit is ignored.
TG4_API void _zq_tg4_asm_unload_(struct AsmNode* handle);

// Error reporting shared by the assembler and the linker. The buffer stays the caller's; (0, null)
// removes it.
TG4_API void _zq_tg4_asm_seterror_buffer(int size, char* buffer);
// Sets the error flag and, with a buffer, formats the message into it (at most size - 2
// characters) and passes it to log when given; answers the buffer, null without one.
TG4_API char* _zq_tg4_asm_seterror_(zq_tg4_log_fn log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The buffer when an error was reported since the last clear, else null; clear resets the flag.
TG4_API char* _zq_tg4_asm_geterror_(void);
TG4_API void _zq_tg4_asm_clearerror_(void);

// Assembles one shader into a block from alloc that the caller frees (zq_tg4_delete_shader); null
// on any error (the message is in the error buffer).
TG4_API ShaderObject* _zq_tg4_asm_do_(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log);

// Shader-language entry: the front end of this system gives no assembly, so this returns null.
TG4_API ShaderObject* zq_tg4_compile_shader(const char* source, int sourceLength, int isVertex, zq_tg4_alloc_fn alloc,
                                            zq_tg4_free_fn free, int logSize, char* logBuffer);
// The shader-language front end: always null.
TG4_API char* zq_tg4_llvm_compile(const char* source, int isVertex, char* logBuffer, int logSize);
// Frees the object through free; nothing when either is null.
TG4_API void zq_tg4_delete_shader(ShaderObject* object, zq_tg4_free_fn free);
// The log buffer a compile stored in the object, still the caller's, and its length; null and 0
// for a null object.
TG4_API char* zq_tg4_get_shader_info_log(ShaderObject* object);
TG4_API unsigned int zq_tg4_get_shader_info_log_length(ShaderObject* object);

#ifdef __cplusplus
}
#endif
