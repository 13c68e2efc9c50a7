// The linker's messages go through the assembler's error reporting with their own prefix.
#include <cstdarg>
#include <cstring>

#include "asm/Error.h"
#include "link/Link.h"

bool LinkFail(int number, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AsmSetErrorPrefixedV(g_zq_tg4_asm_log, "tg4_link", number, format, args);
  va_end(args);
  return false;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

extern "C" int _zq_tg4_link_geterror_(void) { return 0; }

extern "C" char* _zq_tg4_link_geterrormsg_(void) { return _zq_tg4_asm_geterror_(); }
