// Shader linker entry points of libtg4: vertex and fragment objects in, one linked program out,
// and the queries and uniform setters the shader API asks of a linked program.
// The linker shares the assembler's process-wide error state: one link at a time per process.
#pragma once

#include <tg4/ShaderAssembler.h>

#ifdef __cplusplus
extern "C" {
#endif

// A caller's binding of an attribute name to an attribute index.
typedef struct _zq_tg4_attribute_mapping_ {
  unsigned int index;
  const char* name;
} _zq_tg4_attribute_mapping_;

// One {code, element count} pair of the program's uniform arrays.
typedef struct ArrayTypeEntry {
  unsigned int code;
  unsigned int count;
} ArrayTypeEntry;

// The linked program. The program image (32-bit words) follows this record in the same block.
typedef struct LinkedProgram {
  unsigned int imageSize;  // image bytes
  unsigned int* image;     // the word after this record
  char* infoLog;           // the caller's error buffer, or null
  unsigned int infoLogLength;
  unsigned int* constants;     // constant buffer, its own block; null when empty
  unsigned int constantSize;   // bytes
  unsigned int dataSize;       // bytes of initialized data at its start
  unsigned int* code;          // image word 31
  unsigned int codeSize;       // bytes, both stages
  unsigned int stackSize;      // local words x 256
  unsigned int vertexEntry;    // byte offset from the code
  unsigned int fragmentEntry;  // byte offset from the code
  unsigned int valuesChanged;  // set by every setter that changes a stored value
  unsigned int one;            // always 1
  unsigned int arrayTypeCount;
  unsigned int colorVaryingMask;  // bit r: a colour varying starts in varying register r
  int texCoord0Register;          // -1 when absent
  int texCoord1Register;          // -1 when absent
  ArrayTypeEntry* arrayTypes;     // sorted by code, then count; its own block
} LinkedProgram;

// Links the objects of both stages into a block from alloc that the caller frees
// (zq_tg4_delete_program); the objects stay the caller's. Null on failure (the message is in the
// error buffer, when one was given). With an error buffer, any error reported during the link also
// gives null.
TG4_API LinkedProgram* _zq_tg4_link_program_(int vertexCount, const ShaderObject* vertexObjects, int fragmentCount,
                                             const ShaderObject* fragmentObjects, int bindingCount,
                                             const _zq_tg4_attribute_mapping_* bindings, int minimumLocalBytes,
                                             zq_tg4_alloc_fn alloc, zq_tg4_free_fn free, zq_tg4_log_fn log,
                                             int errorSize, char* errorBuffer);
// Frees the program, its constants and array types through free; nothing when either is null.
// The error buffer stays the caller's.
TG4_API void zq_tg4_delete_program(LinkedProgram* program, zq_tg4_free_fn free);
// The caller's error buffer named at link and its length; null and 0 for a null program.
TG4_API char* zq_tg4_get_program_info_log(LinkedProgram* program);
TG4_API unsigned int zq_tg4_get_program_info_log_length(LinkedProgram* program);
// Always 0: every link clears the code and nothing sets it.
TG4_API int _zq_tg4_link_geterror_(void);
// The assembler's error message; null outside a link, since the link removes the buffer.
TG4_API char* _zq_tg4_link_geterrormsg_(void);

// Image header words 19 to 30 through the out-pointers that are not null; -1 for no program.
TG4_API int _zq_tg4_get_registers(LinkedProgram* program, unsigned int* vertexStride0, unsigned int* zero0,
                                  unsigned int* vertexStride1, unsigned int* positionOffset,
                                  unsigned int* vertexStride2, unsigned int* varyingOffset,
                                  unsigned int* varyingRegistersMinusOne, unsigned int* batchMinusOne,
                                  unsigned int* zero1, unsigned int* sixteen, unsigned int* zero2,
                                  unsigned int* attributeIndexesMinusOne);

// Attributes; -1 for a null program (or image) unless said otherwise. Count and max length are
// header words.
TG4_API int _zq_tg4_get_active_attribute_count(LinkedProgram* program);
TG4_API int _zq_tg4_get_active_attribute_max_length(LinkedProgram* program);
// 1 with the row's name (at most bufferSize - 1 characters and a NUL), full length, type code,
// element count and index, each when asked; -1 for an index out of range.
TG4_API int _zq_tg4_get_active_attribute(LinkedProgram* program, int index, int bufferSize, int* length, char* name,
                                         int* type, int* size, int* location);
// The index of the first row of that name; -1 when none.
TG4_API int _zq_tg4_get_active_attribute_location(LinkedProgram* program, const char* name);
// A bit per attribute index below 32; 0 for a null program or no rows.
TG4_API unsigned int _zq_tg4_get_active_attribute_mask(LinkedProgram* program);

// Uniforms. A location carries the uniform's type and its byte offset in the constant buffer.
// -1 for a null program unless said otherwise; max length and varying count are header words.
TG4_API int _zq_tg4_get_active_uniform_max_length(LinkedProgram* program);
TG4_API int _zq_tg4_get_active_varying_count(LinkedProgram* program);
// Active uniforms, a user-typed one counting its leaves; 0 without uniforms. A non-zero flag
// skips user-typed rows named "gl_" or "_zq_tg4_".
TG4_API int _zq_tg4_get_active_uniform_count(LinkedProgram* program, int flag);
// 1 with the active uniform's fields, each when asked; -1 without uniforms or past the last one.
TG4_API int _zq_tg4_get_active_uniform(LinkedProgram* program, int index, int bufferSize, int* length, char* name,
                                       int* type, int* size, int* location, int flag);
// A location for the name, or -1.
TG4_API int _zq_tg4_get_active_uniform_location(LinkedProgram* program, const char* name);
// The location's type code (0 when invalid or above 78); its components, -1 when invalid.
TG4_API int _zq_tg4_get_active_uniform_type(LinkedProgram* program, int location);
TG4_API int _zq_tg4_get_active_uniform_size(LinkedProgram* program, int location);
// The elements of the location's array, 1 for a plain value, 0 for a negative location, -1 when
// invalid.
TG4_API int _zq_tg4_uniform_array_count(LinkedProgram* program, int location);
// Into the program's constant buffer, which the program owns; null when invalid.
TG4_API void* _zq_tg4_uniform_pointer(LinkedProgram* program, int location);

// Uniform values; n counts 32-bit components and is not checked against the uniform. The setters
// convert to the location's type and answer 1, or -1 for a null program, an invalid location or a
// type without values; they mark the values changed when one differs.
TG4_API int _zq_tg4_uniformfv(LinkedProgram* program, int location, int n, const float* values);
TG4_API int _zq_tg4_uniformiv(LinkedProgram* program, int location, int n, const int* values);
TG4_API int _zq_tg4_uniformf(LinkedProgram* program, int location, float value);
TG4_API int _zq_tg4_uniformi(LinkedProgram* program, int location, int value);
// Raw bytes to the location: 1, or -1 when it has no address; values-changed stays as it was.
TG4_API int _zq_tg4_uniforms(LinkedProgram* program, int location, const void* data, int byteCount);
// One element converted into values: the components written, or -1 as the setters.
TG4_API int _zq_tg4_get_uniformfv(LinkedProgram* program, int location, float* values);
TG4_API int _zq_tg4_get_uniformiv(LinkedProgram* program, int location, int* values);

#ifdef __cplusplus
}
#endif
