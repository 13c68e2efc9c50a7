// The 76 built-in types of the shader assembly language.
#pragma once

#include <cstdint>

struct AsmBuiltinType {
  const char* name;
  int32_t size;
  int32_t code;
};

enum { kAsmBuiltinTypeCount = 76 };
extern const AsmBuiltinType kAsmBuiltinTypes[kAsmBuiltinTypeCount];

const AsmBuiltinType* AsmFindBuiltin(const char* name);
