// Shader assembler entry points of libtg4: assembly text in, a relocatable shader object out.
// The assembler keeps its state in process-wide variables: one assembly at a time per process.
#ifndef TG4_SHADER_ASSEMBLER_H
#define TG4_SHADER_ASSEMBLER_H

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
  unsigned int size;             // bytes of the object
  unsigned int* object;          // first word of the object
  char* infoLog;                 // set by zq_tg4_compile_shader
  unsigned int infoLogLength;    // set by zq_tg4_compile_shader
} ShaderObject;

struct AsmNode;

// Front end: parse text into a tree held in a pool of poolBytes-sized blocks from alloc.
TG4_API struct AsmNode* _zq_tg4_asm_load_(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free,
                                          zq_tg4_log_fn log, int poolBytes);
TG4_API void _zq_tg4_asm_unload_(struct AsmNode* handle);

// Error reporting shared by the assembler and the linker.
TG4_API void _zq_tg4_asm_seterror_buffer(int size, char* buffer);
TG4_API char* _zq_tg4_asm_seterror_(zq_tg4_log_fn log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
TG4_API char* _zq_tg4_asm_geterror_(void);
TG4_API void _zq_tg4_asm_clearerror_(void);

// Assembles one shader; null on any error (the message is in the error buffer).
TG4_API ShaderObject* _zq_tg4_asm_do_(const char* text, zq_tg4_alloc_fn alloc, zq_tg4_free_fn free,
                                      zq_tg4_log_fn log);

// Shader-language entry: the front end of this system gives no assembly, so this returns null.
TG4_API ShaderObject* zq_tg4_compile_shader(const char* source, int sourceLength, int isVertex,
                                            zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, int logSize,
                                            char* logBuffer);
TG4_API char* zq_tg4_llvm_compile(const char* source, int isVertex, char* logBuffer, int logSize);
TG4_API void zq_tg4_delete_shader(ShaderObject* object, zq_tg4_free_fn free);
TG4_API char* zq_tg4_get_shader_info_log(ShaderObject* object);
TG4_API unsigned int zq_tg4_get_shader_info_log_length(ShaderObject* object);

#ifdef __cplusplus
}
#endif

#endif
