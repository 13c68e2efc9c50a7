// Internal side of the assembler's process-wide error reporting.
#pragma once

#include <cstdarg>

#include <tg4/ShaderAssembler.h>

// Log callback of the assembly in progress (used by every message).
extern zq_tg4_log_fn g_zq_tg4_asm_log;

// Formats "*E: tg4_asm(<line>): " and the message into the error buffer, passes it to the log
// callback and sets the error flag. Always returns -1, the failure result of every handler.
int AsmFail(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same with the prefix given by the caller ("tg4_link" for the linker).
char* AsmSetErrorPrefixedV(zq_tg4_log_fn log, const char* tool, int line, const char* format, va_list args);

bool AsmErrorFlag();
