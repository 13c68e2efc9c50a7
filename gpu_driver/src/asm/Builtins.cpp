// The assembler's built-in types: name, element size in bytes and the code objects carry.
// These sizes are the assembler's own (booleans of 1 to 4 bytes, samplers of 1); the linker
// lays out its constant buffer with its own table.
#include "asm/Builtins.h"

#include "asm/Table.h"

// Sorted byte-wise by name for binary search.
const AsmBuiltinType kAsmBuiltinTypes[kAsmBuiltinTypeCount] = {
    {"bool", 1, 23},      {"bvec2", 2, 24},
    {"bvec3", 3, 25},     {"bvec4", 4, 26},
    {"char", 1, 33},      {"char16", 16, 68},
    {"char2", 2, 41},     {"char4", 4, 50},
    {"char8", 8, 59},     {"float", 4, 1},
    {"float16", 64, 76},  {"float2", 8, 49},
    {"float4", 16, 58},   {"float8", 32, 67},
    {"half", 2, 40},      {"int", 4, 8},
    {"int16", 64, 72},    {"int2", 8, 45},
    {"int4", 16, 54},     {"int8", 32, 63},
    {"ivec2", 8, 9},      {"ivec3", 12, 10},
    {"ivec4", 16, 11},    {"long", 4, 38},
    {"long16", 64, 74},   {"long2", 8, 47},
    {"long4", 16, 56},    {"long8", 32, 65},
    {"lp-float", 2, 12},  {"lp-int", 2, 19},
    {"lp-ivec2", 4, 20},  {"lp-ivec3", 6, 21},
    {"lp-ivec4", 8, 22},  {"lp-mat2", 8, 16},
    {"lp-mat3", 18, 17},  {"lp-mat4", 32, 18},
    {"lp-vec2", 4, 13},   {"lp-vec3", 6, 14},
    {"lp-vec4", 8, 15},   {"mat2", 16, 5},
    {"mat3", 36, 6},      {"mat4", 64, 7},
    {"sampler1D", 1, 27}, {"sampler1DShadow", 1, 31},
    {"sampler2D", 1, 28}, {"sampler2DShadow", 1, 32},
    {"sampler3D", 1, 29}, {"samplerCube", 1, 30},
    {"short", 2, 35},     {"short16", 32, 70},
    {"short2", 4, 43},    {"short4", 8, 52},
    {"short8", 16, 61},   {"uchar", 1, 34},
    {"uchar16", 16, 69},  {"uchar2", 2, 42},
    {"uchar4", 4, 51},    {"uchar8", 8, 60},
    {"uint", 4, 37},      {"uint16", 64, 73},
    {"uint2", 8, 46},     {"uint4", 16, 55},
    {"uint8", 32, 64},    {"ulong", 4, 39},
    {"ulong16", 64, 75},  {"ulong2", 8, 48},
    {"ulong4", 16, 57},   {"ulong8", 32, 66},
    {"ushort", 2, 36},    {"ushort16", 32, 71},
    {"ushort2", 4, 44},   {"ushort4", 8, 53},
    {"ushort8", 16, 62},  {"vec2", 8, 2},
    {"vec3", 12, 3},      {"vec4", 16, 4},
};

const AsmBuiltinType* AsmFindBuiltin(const char* name) { return AsmLookup(kAsmBuiltinTypes, name); }
